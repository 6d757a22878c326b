// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "media/audio_decoder.h"

#include "fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace korvani {
namespace {

using fixtures::tone;

// Decodes a file from memory. The decoder gets the bytes and the bare file name, the part after
// the last slash. With the default limit of -1 the tests below expect the whole file.
Result<DecodedAudio> decodeFile(const QString& path, int rate, std::int64_t frameLimit = -1) {
    const auto bytes = fixtures::readBytes(path);
    return decodeAudio(bytes, path.section(QLatin1Char('/'), -1), DecodeRequest{rate, frameLimit, nullptr});
}

struct LengthCase {
    const char* label;
    // A function, not a path, so that the audio file is made when its test runs and not while the
    // static table is being set up.
    QString (*make)();
    int rate;  // requested rate, the file's own
    int channels;
    std::int64_t frames;  // exact, priming and padding removed
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const LengthCase& c, std::ostream* os) { *os << c.label; }

// Frames are seconds times rate, whatever the channel count: 1.5 s at 8000 Hz is 12000, and 1 s of
// stereo at 96000 Hz is 96000, not twice that.
const LengthCase kLengths[] = {
    {"wav_8k_mono", [] { return tone("dec-8k.wav", 1.5, 8000, 1); }, 8000, 1, 12000},
    {"wav_96k_stereo", [] { return tone("dec-96k.wav", 1.0, 96000, 2); }, 96000, 2, 96000},
    {"flac", [] { return tone("dec.flac", 2.0, 48000, 2); }, 48000, 2, 96000},
    {"vorbis", [] { return tone("dec.ogg", 2.0, 44100, 1, {"-c:a", "libvorbis"}); }, 44100, 1, 88200},
    {"opus", [] { return tone("dec.opus", 1.0, 48000, 2, {"-c:a", "libopus"}); }, 48000, 2, 48000},
    {"m4a_padding_trimmed", [] { return tone("dec.m4a", 2.0, 22050, 2, {"-c:a", "aac"}); }, 22050, 2, 44100},
    {"mp3_mpeg1_id3", [] { return tone("dec-id3.mp3", 1.0, 44100, 2, {"-c:a", "libmp3lame"}); }, 44100, 2, 44100},
    {"mp3_mpeg2_plain", [] { return tone("dec-m2.mp3", 1.0, 22050, 1, {"-c:a", "libmp3lame", "-id3v2_version", "0"}); },
     22050, 1, 22050},
    {"mp3_mpeg25_8k", [] { return tone("dec-m25.mp3", 1.0, 8000, 1, {"-c:a", "libmp3lame"}); }, 8000, 1, 8000},
};

class DecodeLengths : public ::testing::TestWithParam<LengthCase> {};

TEST_P(DecodeLengths, FrameCountIsExact) {
    const LengthCase& c = GetParam();
    const QString path = c.make();
    ASSERT_FALSE(path.isEmpty());
    const auto audio = decodeFile(path, c.rate);
    ASSERT_TRUE(audio.ok()) << qPrintable(audio.message());
    EXPECT_EQ(audio->sampleRate, c.rate);
    EXPECT_EQ(audio->channelCount(), c.channels);
    EXPECT_EQ(audio->frames(), c.frames);
    // frames() alone could hide a channel that came out shorter or longer than the others.
    for (const auto& plane : audio->channels) EXPECT_EQ(static_cast<std::int64_t>(plane.size()), c.frames);
}

// The labels become part of the test names, so they must be unique and use just letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Formats, DecodeLengths, ::testing::ValuesIn(kLengths),
                         [](const auto& info) { return std::string(info.param.label); });

// Raw ADTS carries no gapless information: the encoder's priming stays in, and that is all.
TEST(AudioDecoder, RawAacKeepsOnlyItsPriming) {
    const QString path = tone("dec.aac", 1.0, 44100, 2, {"-c:a", "aac"});
    const auto audio = decodeFile(path, 44100);
    ASSERT_TRUE(audio.ok()) << qPrintable(audio.message());
    // One second is 44100 frames. Up to 2048 more may stay in at the front, but nothing may be
    // missing.
    EXPECT_GE(audio->frames(), 44100);
    EXPECT_LE(audio->frames(), 44100 + 2048);
}

// Left and right carry different signals, so a swapped, mis-scaled or mis-strided channel
// shows up whatever sample format the decoder hands out.
TEST(AudioDecoder, SampleFormatsConvertToTheSameSignal) {
    // The tolerance follows the step size of the format. Unsigned 8 bit has steps of 1/128, so
    // 1/64 allows two; 16 bit has steps of about 3e-5, so 1e-4 allows about three.
    const struct {
        const char* name;
        const char* codec;
        double tolerance;
    } kFormats[] = {
        {"pcm-u8.wav", "pcm_u8", 1.0 / 64},      {"pcm-s16.wav", "pcm_s16le", 1e-4},
        {"pcm-s24.wav", "pcm_s24le", 1e-6},      {"pcm-f32.wav", "pcm_f32le", 1e-7},
        {"pcm-f64.wav", "pcm_f64le", 1e-7},      {"pcm-s24.flac", "flac", 1e-6},
    };
    // These two must stay equal to the aevalsrc expression passed to ffmpeg below, since the
    // decoded samples are measured against them.
    const auto left = [](double t) { return 0.5 * std::sin(2 * std::numbers::pi * 440 * t); };
    const auto right = [](double t) { return -0.25 * std::sin(2 * std::numbers::pi * 1000 * t); };
    for (const auto& f : kFormats) {
        const QString path = fixtures::cached(QString::fromLatin1(f.name), [&](const QString& out) {
            QStringList args{"-v", "error", "-y", "-f", "lavfi", "-i",
                             "aevalsrc=0.5*sin(2*PI*440*t)|-0.25*sin(2*PI*1000*t):s=44100:d=0.5", "-c:a", f.codec};
            // FLAC stores integers, and 16-bit steps of about 3e-5 would be far too coarse for the
            // tolerance of 1e-6, so wider samples are requested.
            if (QString::fromLatin1(f.name).endsWith("flac")) args += {"-sample_fmt", "s32"};
            return fixtures::run("ffmpeg", args << out);
        });
        ASSERT_FALSE(path.isEmpty()) << f.name;
        const auto audio = decodeFile(path, 44100);
        ASSERT_TRUE(audio.ok()) << f.name << ": " << qPrintable(audio.message());
        ASSERT_EQ(audio->channelCount(), 2) << f.name;
        // Half a second at 44100 Hz.
        ASSERT_EQ(audio->frames(), 22050) << f.name;
        // Holds the largest error over both channels, so a bad format is reported once instead of
        // for thousands of samples.
        double worst = 0;
        for (std::int64_t i = 0; i < audio->frames(); ++i) {
            const double t = static_cast<double>(i) / 44100;
            worst = std::max({worst, std::abs(audio->channels[0][static_cast<std::size_t>(i)] - left(t)),
                              std::abs(audio->channels[1][static_cast<std::size_t>(i)] - right(t))});
        }
        EXPECT_LT(worst, f.tolerance) << f.name;
    }
}

// NaN and infinite samples become silence as they are decoded, before any resampling could
// spread them, and are counted; huge but finite ones keep their value for the export.
TEST(AudioDecoder, SamplesThatAreNoNumbersBecomeSilence) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> frames(2 * 4410, 0.25);
    frames[1000] = nan;
    frames[1001] = inf;
    frames[2000] = -inf;
    frames[3000] = 2e19;
    frames[3001] = 1e300;  // finite as a double, infinite as a float: 64-bit files only
    for (const int bits : {32, 64}) {
        const auto bytes = fixtures::floatWav(frames, 2, 44100, bits);
        for (const int rate : {44100, 48000}) {
            SCOPED_TRACE(testing::Message() << bits << " bit at " << rate);
            const auto audio = decodeAudio(bytes, "f.wav", DecodeRequest{rate, -1, nullptr});
            ASSERT_TRUE(audio.ok()) << qPrintable(audio.message());
            EXPECT_EQ(audio->replacedSamples, 4);
            for (const auto& plane : audio->channels)
                for (float v : plane) ASSERT_TRUE(std::isfinite(v));
            if (rate == 44100) {
                EXPECT_EQ(audio->channels[0][500], 0.0f);
                EXPECT_EQ(audio->channels[1][500], 0.0f);
                EXPECT_EQ(audio->channels[0][1000], 0.0f);
                EXPECT_EQ(audio->channels[0][1500], 2e19f);
                EXPECT_EQ(audio->channels[1][1500], 0.0f);
                EXPECT_EQ(audio->channels[0][1501], 0.25f);
            }
        }
    }
    // Ordinary audio has nothing to replace.
    EXPECT_EQ(decodeFile(tone("dec-finite.wav", 0.2, 44100, 2), 44100)->replacedSamples, 0);
}

TEST(AudioDecoder, ResamplesOnlyToAnotherRate) {
    const QString path = tone("dec-resample.wav", 1.0, 44100, 1);
    const auto audio = decodeFile(path, 48000);
    ASSERT_TRUE(audio.ok()) << qPrintable(audio.message());
    EXPECT_EQ(audio->sampleRate, 48000);
    // One second stays one second at the new rate; the resampler may be off by up to 32 frames at
    // the ends.
    EXPECT_NEAR(static_cast<double>(audio->frames()), 48000.0, 32.0);
    // Still a 440 Hz sine of amplitude 1/8: count upward zero crossings over the middle.
    int crossings = 0;
    float peak = 0;
    const auto& x = audio->channels[0];
    // Covers 0.1 s to 0.9 s, away from the resampler's edges. In 0.8 s a 440 Hz sine crosses zero
    // upward 440 * 0.8 = 352 times.
    for (std::size_t i = 4800; i < 43200; ++i) {
        if (x[i - 1] < 0 && x[i] >= 0) ++crossings;
        peak = std::max(peak, std::abs(x[i]));
    }
    // One more or less is allowed, since a crossing can fall on either side of the window's edge.
    EXPECT_NEAR(crossings, 352, 1);
    EXPECT_NEAR(peak, 0.125, 0.005);
}

// Decoding stops soon after the limit instead of expanding a file of unknown length.
// A stream that declares more than the limit is refused before decoding; one whose length is
// not known stops just past it.
TEST(AudioDecoder, StopsPastTheFrameLimit) {
    const QString path = tone("dec-limit.flac", 3.0, 44100, 2);
    const auto declared = decodeFile(path, 44100, 10000);
    ASSERT_FALSE(declared.ok());
    EXPECT_EQ(declared.error(), declaredTooLong());

    auto bytes = fixtures::readBytes(path);
    bytes[8 + 13] &= 0xF0;  // STREAMINFO's total samples: 0, unknown
    std::fill(bytes.begin() + 8 + 14, bytes.begin() + 8 + 18, std::uint8_t{0});
    const auto audio = decodeAudio(bytes, "dec-limit.flac", DecodeRequest{44100, 10000, nullptr});
    ASSERT_TRUE(audio.ok()) << qPrintable(audio.message());
    EXPECT_GT(audio->frames(), 10000);
    EXPECT_LT(audio->frames(), 44100);
}

// The libvorbisfile path resamples and keeps the limits as the libavcodec path does.
TEST(AudioDecoder, LibvorbisPathResamplesAndStopsPastTheLimit) {
    const QString path = fixtures::framingPatchedVorbis(tone("dec-fallback.ogg", 2.0, 44100, 1, {"-c:a", "libvorbis"}));
    ASSERT_FALSE(path.isEmpty());
    auto audio = decodeFile(path, 48000);
    ASSERT_TRUE(audio.ok()) << qPrintable(audio.message());
    EXPECT_EQ(audio->sampleRate, 48000);
    EXPECT_NEAR(static_cast<double>(audio->frames()), 96000.0, 32.0);

    audio = decodeFile(path, 44100, 10000);
    ASSERT_FALSE(audio.ok());
    EXPECT_EQ(audio.error().kind, FailureKind::BeyondFrameLimit) << qPrintable(audio.message());
}

TEST(AudioDecoder, OpusWithA44kHeaderDecodesAt48k) {
    // The source has 44100 Hz so that this rate ends up in the Opus header as the input rate. Opus
    // itself decodes at 48000 Hz.
    const QString wav = tone("opus-src-44k.wav", 1.0, 44100, 2);
    const QString path = fixtures::cached("probe-44k.opus", [&](const QString& out) {
        return fixtures::run("opusenc", {"--quiet", wav, out});
    });
    const auto audio = decodeFile(path, 48000);
    ASSERT_TRUE(audio.ok()) << qPrintable(audio.message());
    EXPECT_EQ(audio->sampleRate, 48000);
    // Taking the header's rate for the stream's would resample 48000 frames from 44100 to 48000 Hz
    // and give about 52245.
    EXPECT_NEAR(static_cast<double>(audio->frames()), 48000.0, 2.0);
}

}  // namespace
}  // namespace korvani
