// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "core/audio/detect_start.h"

#include "core/base/rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace korvani {
namespace {

using Samples = std::vector<float>;

StartDetection detect(const std::vector<Samples>& channels, int rate, double db = -60.0) {
    std::vector<ChannelView> views(channels.begin(), channels.end());
    return detectStart(views, rate, db);
}

// Alternating-sign signal at a constant level, like a tone sampled at its peaks.
void fill(Samples& samples, std::size_t from, std::size_t count, float level) {
    for (std::size_t i = from; i < from + count && i < samples.size(); ++i)
        samples[i] = (i % 2 == 0) ? level : -level;
}

TEST(DetectStart, AllZeroIsSilentAtZero) {
    const auto result = detect({Samples(50000, 0.0f), Samples(50000, 0.0f)}, 44100);
    EXPECT_EQ(result.sample, 0);
    EXPECT_TRUE(result.silent);
    EXPECT_TRUE(detect({Samples{}}, 44100).silent);
    EXPECT_TRUE(detectStart({}, 44100).silent);
}

TEST(DetectStart, FullLevelFromTheFirstFrame) {
    Samples samples(10000);
    fill(samples, 0, samples.size(), 1.0f);
    const auto result = detect({samples}, 44100);
    EXPECT_EQ(result.sample, 0);
    EXPECT_FALSE(result.silent);
}

// A burst one frame short of the count needed is dropped as noise; one of exactly the
// count needed starts the track. Music follows after 100 frames of digital silence.
TEST(DetectStart, BurstNeedsAFifthOfTheWindow) {
    // The silence after the burst must outlast the 2 ms window for the burst to be dropped.
    struct Case { int rate; std::size_t needed; std::size_t gap; };
    const Case cases[] = {
        {44100, 18, 100}, {48000, 20, 100}, {8000, 4, 100}, {96000, 39, 250}, {22050, 9, 100},
    };
    for (const Case& c : cases) {
        for (const std::size_t burst : {c.needed - 1, c.needed}) {
            constexpr std::size_t kBurstAt = 1000;
            const std::size_t musicAt = kBurstAt + burst + c.gap;
            Samples samples(musicAt + 5000, 0.0f);
            fill(samples, kBurstAt, burst, 0.01f);
            fill(samples, musicAt, 5000, 0.3f);
            const auto result = detect({samples}, c.rate);
            EXPECT_FALSE(result.silent);
            EXPECT_EQ(result.sample, burst == c.needed ? kBurstAt : musicAt)
                << c.rate << " Hz, burst " << burst;
        }
    }
}

TEST(DetectStart, WalksBackOverTheLeadInOfTheBurst) {
    Samples samples(3000, 0.0f);
    fill(samples, 900, 100, 0.0002f);  // 20 dB under the threshold still belongs to the sound
    fill(samples, 1000, 18, 0.01f);
    EXPECT_EQ(detect({samples}, 44100).sample, 900);
    fill(samples, 0, 900, 0.0002f);
    EXPECT_EQ(detect({samples}, 44100).sample, 0);
}

TEST(DetectStart, CountedFramesNeedNotBeConsecutive) {
    // 18 loud frames, one every 4th frame: all within 88 frames of the first.
    Samples dense(2000, 0.0f);
    for (std::size_t k = 0; k < 18; ++k) dense[500 + 4 * k] = 0.5f;
    EXPECT_EQ(detect({dense}, 44100).sample, 500);

    // One every 6th frame: a quiet frame more than 88 frames after the candidate always
    // arrives before the 18th, so it never becomes an onset.
    Samples sparse(20000, 0.0f);
    for (std::size_t i = 500; i < 19000; i += 6) sparse[i] = 0.5f;
    EXPECT_TRUE(detect({sparse}, 44100).silent);
}

TEST(DetectStart, QuietFrameDropsTheCandidateOnlyMoreThanAWindowAfterIt) {
    // 10 loud frames, a quiet gap, then 8 more: together the 18 needed at 44100 Hz,
    // unless a quiet frame lies more than 88 frames after the first loud one.
    for (const std::size_t resumeAt : {89u, 90u}) {
        Samples samples(3000, 0.0f);
        fill(samples, 1000, 10, 0.5f);
        fill(samples, 1000 + resumeAt, 8, 0.5f);
        const auto result = detect({samples}, 44100);
        EXPECT_EQ(result.silent, resumeAt == 90u) << resumeAt;
        if (!result.silent) {
            EXPECT_EQ(result.sample, 1000);
        }
    }
}

TEST(DetectStart, UsesTheLouderChannelOfEachFrame) {
    for (const bool soundOnRight : {true, false}) {
        Samples silent(20000, 0.0f), sounding(20000, 0.0f);
        fill(sounding, 7000, 13000, 0.2f);
        const auto result = soundOnRight ? detect({silent, sounding}, 48000)
                                         : detect({sounding, silent}, 48000);
        EXPECT_FALSE(result.silent);
        EXPECT_EQ(result.sample, 7000);
    }
}

TEST(DetectStart, FadeInStartsWhereItReaches20DbUnderTheThreshold) {
    // Rising 20 dB per 2000 frames: 0.0001 just before frame 3000, 0.001 just before 5000.
    Samples samples(8000);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double level = 0.0001 * std::pow(10.0, (static_cast<double>(i) - 2999.5) / 2000.0);
        samples[i] = static_cast<float>(i % 2 == 0 ? level : -level);
    }
    const auto result = detect({samples}, 44100);
    EXPECT_FALSE(result.silent);
    EXPECT_EQ(result.sample, 3000);
}

TEST(DetectStart, ThresholdSetsTheLevel) {
    Samples samples(10000, 0.0f);
    fill(samples, 2000, 500, 0.002f);  // between -60 dB and -48 dB
    fill(samples, 6000, 4000, 0.5f);
    struct Case { double db; std::int64_t sample; };
    const Case cases[] = {{-72, 2000}, {-60, 2000}, {-48, 6000}};
    for (const Case& c : cases) EXPECT_EQ(detect({samples}, 44100, c.db).sample, c.sample) << c.db;
}

// The detector rules out whole quiet blocks at once; a plain frame-by-frame reading of
// the rule must agree with it wherever onsets and dropped candidates fall.
StartDetection reference(const std::vector<Samples>& channels, int rate, double db) {
    const double threshold = std::pow(10.0, db / 20.0);
    const std::int64_t window = std::max<std::int64_t>(8, roundHalfUpToInt(rate * 0.002));
    const auto level = [&](std::size_t i) {
        double result = 0;
        for (const Samples& channel : channels) result = std::max(result, double{std::fabs(channel[i])});
        return result;
    };
    std::int64_t candidate = -1, count = 0;
    for (std::size_t i = 0; i < channels[0].size(); ++i) {
        if (level(i) >= threshold) {
            if (candidate < 0) candidate = static_cast<std::int64_t>(i);
            if (++count >= 0.2 * static_cast<double>(window)) {
                std::int64_t position = candidate;
                while (position > 0 && level(static_cast<std::size_t>(position - 1)) >= 0.1 * threshold) --position;
                return {position, false};
            }
        } else if (candidate >= 0 && static_cast<std::int64_t>(i) - candidate > window) {
            candidate = -1;
            count = 0;
        }
    }
    return {0, true};
}

TEST(DetectStart, AgreesWithAFrameByFrameScanOnRandomClicks) {
    std::mt19937 random(77);
    std::uniform_int_distribution<std::size_t> position(0, 40000);
    std::uniform_int_distribution<std::size_t> length(1, 25);
    std::uniform_real_distribution<float> level(0.0f, 0.003f);
    for (int round = 0; round < 200; ++round) {
        std::vector<Samples> channels(1 + round % 2, Samples(41000, 0.0f));
        const int clicks = 1 + round % 40;
        for (int k = 0; k < clicks; ++k) {
            Samples& channel = channels[static_cast<std::size_t>(k) % channels.size()];
            fill(channel, position(random), length(random), level(random));
        }
        const auto expected = reference(channels, 44100, -60);
        const auto actual = detect(channels, 44100, -60);
        EXPECT_EQ(actual.sample, expected.sample) << "round " << round;
        EXPECT_EQ(actual.silent, expected.silent) << "round " << round;
    }
}

}  // namespace
}  // namespace korvani
