// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later
#include "dsp/keycheck/progressive_key_detector.h"
#include "cadence.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace korvani::dsp::keycheck {
namespace {

using test::cadence;
using test::interleave;

const char* kFlatNames[12] = {"C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B"};

struct Format {
    int rate;
    int channels;
};
// 44.1 kHz decimates by 10, 48 kHz by 11 (to a rate that is not a whole number), 22.05 kHz by 5.
const Format kFormats[] = {{44100, 2}, {48000, 1}, {22050, 2}};

std::string detect(const std::vector<float>& interleaved, const Format& format) {
    ProgressiveKeyDetector detector(format.rate, format.channels);
    // Five-second chunks, as the job receives them.
    const std::size_t chunk = static_cast<std::size_t>(format.rate) * 5 * static_cast<std::size_t>(format.channels);
    for (std::size_t offset = 0; offset < interleaved.size(); offset += chunk)
        detector.feed(std::span(interleaved).subspan(offset, std::min(chunk, interleaved.size() - offset)));
    return std::string(keyName(detector.finish()));
}

class EveryKey : public ::testing::TestWithParam<int> {};

// Keys 0..23: tonic = index / 2 from C, minor for odd indices. The formats take turns, so
// each sees major and minor keys on black and white tonics.
TEST_P(EveryKey, CadenceGivesItsKey) {
    const int tonic = GetParam() / 2;
    const bool minor = GetParam() % 2 == 1;
    const Format& format = kFormats[tonic % 3];
    const std::string expected = std::string(kFlatNames[tonic]) + (minor ? " Minor" : " Major");
    const auto planes = cadence(tonic, minor, format.rate, format.channels);
    EXPECT_EQ(detect(interleave(planes), format), expected) << format.rate << " Hz, " << format.channels << " ch";
}

INSTANTIATE_TEST_SUITE_P(KeyDetector, EveryKey, ::testing::Range(0, 24), [](const auto& info) {
    std::string name = kFlatNames[info.param / 2];
    return name + (info.param % 2 ? "Minor" : "Major");
});

TEST(KeyDetector, EachChunkIsFilteredOnItsOwnAndSplitFramesJoinTheNext) {
    // As in the reference, every chunk is low-passed on its own (zeros at both ends), so where
    // the chunks end matters: feeding in two chunks is not feeding in one.
    const auto stereo = interleave(cadence(2, false, 44100, 2));
    const std::size_t cut = 2 * 100003;  // whole frames; 100003 is no multiple of the factor
    ProgressiveKeyDetector whole(44100, 2);
    whole.feed(stereo);
    whole.finish();
    ProgressiveKeyDetector two(44100, 2);
    two.feed(std::span(stereo).first(cut));
    two.feed(std::span(stereo).subspan(cut));
    two.finish();
    int differing = 0;
    for (int b = 0; b < kBands; ++b) differing += two.bands()[b] != whole.bands()[b];
    EXPECT_GT(differing, 0);

    // A chunk that ends inside a stereo frame hands the frame to the next chunk, exactly as if
    // it had ended before it; the samples short of a decimation step wait in front of the next
    // chunk the same way.
    ProgressiveKeyDetector split(44100, 2);
    split.feed(std::span(stereo).first(cut + 1));
    split.feed(std::span(stereo).subspan(cut + 1));
    split.finish();
    EXPECT_EQ(split.analysedFrames(), two.analysedFrames());
    for (int b = 0; b < kBands; ++b) EXPECT_EQ(split.bands()[b], two.bands()[b]) << "band " << b;

    // Chunks too short for one decimation step only add to what waits.
    ProgressiveKeyDetector crumbs(44100, 2);
    crumbs.feed(std::span(stereo).first(cut));
    for (std::size_t i = 0; i < 8; i += 2) crumbs.feed(std::span(stereo).subspan(cut + i, 2));
    crumbs.feed(std::span(stereo).subspan(cut + 8));
    crumbs.finish();
    for (int b = 0; b < kBands; ++b) EXPECT_EQ(crumbs.bands()[b], two.bands()[b]) << "band " << b;
}

TEST(KeyDetector, FramesCoverTheWholeStream) {
    // 44.1 kHz decimates to 4410 Hz. 20 s give 88200 samples: frames start every 4096
    // samples below that (22 frames), the last ones zero-padded; before finish() only the 18
    // whole frames are analysed.
    ProgressiveKeyDetector detector(44100, 1);
    EXPECT_EQ(detector.decimationFactor(), 10);
    const auto mono = cadence(9, true, 44100, 1)[0];
    std::vector<float> twenty(static_cast<std::size_t>(20 * 44100));
    for (std::size_t i = 0; i < twenty.size(); ++i) twenty[i] = mono[i % mono.size()];
    detector.feed(twenty);
    EXPECT_EQ(detector.analysedFrames(), 18);
    EXPECT_EQ(std::string(keyName(detector.currentKey())), "A Minor");
    EXPECT_EQ(std::string(keyName(detector.finish())), "A Minor");
    EXPECT_EQ(detector.analysedFrames(), 22);
}

TEST(KeyDetector, SilenceWhenThereIsNoEnergy) {
    ProgressiveKeyDetector untouched(44100, 2);
    EXPECT_EQ(untouched.finish(), kSilence);

    ProgressiveKeyDetector zeros(44100, 2);
    zeros.feed(std::vector<float>(44100 * 2 * 8, 0.0f));
    EXPECT_EQ(zeros.currentKey(), kSilence);
    EXPECT_EQ(std::string(keyName(zeros.finish())), "Silence");

    // Less than one frame of sound still counts once the tail is analysed.
    ProgressiveKeyDetector shortTone(44100, 1);
    shortTone.feed(std::span(cadence(0, false, 44100, 1)[0]).first(44100));
    EXPECT_EQ(shortTone.currentKey(), kSilence);
    EXPECT_NE(shortTone.finish(), kSilence);
}

TEST(KeyDetector, NonFiniteSamplesCountAsSilence) {
    auto samples = interleave(cadence(10, true, 44100, 2));
    ProgressiveKeyDetector clean(44100, 2);
    clean.feed(samples);
    const int cleanKey = clean.finish();
    ASSERT_EQ(std::string(keyName(cleanKey)), "Bb Minor");

    samples[1000] = std::numeric_limits<float>::quiet_NaN();
    samples[50001] = std::numeric_limits<float>::infinity();
    samples[200000] = -std::numeric_limits<float>::infinity();
    ProgressiveKeyDetector damaged(44100, 2);
    damaged.feed(samples);
    EXPECT_EQ(damaged.finish(), cleanKey);
    for (double band : damaged.bands()) EXPECT_TRUE(std::isfinite(band));
}

TEST(KeyDetector, AcceptsOnlyFormatsItCanAnalyse) {
    struct Case {
        double rate;
        int channels;
        int factor;  // 0: refused
    };
    const Case cases[] = {
        {44100, 2, 10}, {48000, 2, 11}, {96000, 1, 22}, {8000, 1, 1}, {22050, 2, 5},
        {4000, 1, 0},  // cannot hold the highest band
        {44100, 0, 0}, {std::numeric_limits<double>::quiet_NaN(), 1, 0}, {0, 1, 0}, {-44100, 1, 0},
        {std::numeric_limits<double>::infinity(), 1, 0}, {1e300, 1, 0},  // no usable factor
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ProgressiveKeyDetector::accepts(c.rate, c.channels), c.factor != 0) << c.rate << " Hz, " << c.channels << " ch";
        if (c.factor == 0) {
            EXPECT_THROW(ProgressiveKeyDetector(c.rate, c.channels), std::invalid_argument) << c.rate << " Hz, " << c.channels << " ch";
        } else {
            EXPECT_EQ(ProgressiveKeyDetector(c.rate, c.channels).decimationFactor(), c.factor) << c.rate;
        }
    }
}

}  // namespace
}  // namespace korvani::dsp::keycheck
