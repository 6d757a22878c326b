// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "media/container_probe.h"

#include "fixtures.h"

#include <gtest/gtest.h>

namespace korvani {
namespace {

using fixtures::tone;

// Checks what probeContainer reports from a file's bytes against the known values of audio made
// through the fixtures. A table of cases drives one parameterised test over rate, channels, codec,
// container and duration, and two separate tests cover the Opus input rate and cover images. A
// table row holds a function instead of a path, so its file is made when the test runs and not
// while the table is being initialised.
struct ProbeCase {
    const char* label;
    QString (*make)();
    int rate;
    int channels;
    const char* codec;
    const char* container;
    std::optional<double> duration;  // absent: the probe must not claim one
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const ProbeCase& c, std::ostream* os) { *os << c.label; }

const ProbeCase kCases[] = {
    {"wav_mono_8k", [] { return tone("probe-8k.wav", 1.5, 8000, 1); }, 8000, 1, "pcm_s16le", "wav", 1.5},
    {"wav_stereo_96k", [] { return tone("probe-96k.wav", 1.0, 96000, 2); }, 96000, 2, "pcm_s16le", "wav", 1.0},
    {"flac", [] { return tone("probe.flac", 2.0, 48000, 2); }, 48000, 2, "flac", "flac", 2.0},
    {"vorbis", [] { return tone("probe.ogg", 2.0, 44100, 1, {"-c:a", "libvorbis"}); }, 44100, 1, "vorbis", "ogg", 2.0},
    {"m4a", [] { return tone("probe.m4a", 2.0, 22050, 2, {"-c:a", "aac"}); }, 22050, 2, "aac", "mp4", 2.0},
    // Raw ADTS has no length field; a bit-rate guess is withheld rather than reported.
    {"raw_aac", [] { return tone("probe.aac", 2.0, 32000, 1, {"-c:a", "aac"}); }, 32000, 1, "aac", "aac", std::nullopt},
    {"opus_48k_header", [] { return tone("probe-ff.opus", 1.0, 48000, 2, {"-c:a", "libopus"}); }, 48000, 2, "Opus", "ogg", 1.0},
};

class ProbeFormats : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(ProbeFormats, ReportsHeaderFields) {
    const ProbeCase& c = GetParam();
    const QString path = c.make();
    ASSERT_FALSE(path.isEmpty());
    const auto bytes = fixtures::readBytes(path);
    // Only the part after the last slash goes in with the bytes, so a path ending in /probe.flac
    // is passed as probe.flac.
    const auto info = probeContainer(bytes, path.section(QLatin1Char('/'), -1));
    ASSERT_TRUE(info.ok()) << qPrintable(info.message());
    EXPECT_EQ(info->sampleRate, c.rate);
    EXPECT_EQ(info->channels, c.channels);
    EXPECT_EQ(info->codec, QString::fromLatin1(c.codec));
    // The codec must match exactly, case included, but the container only has to contain the
    // expected word: the mp4 row also passes on a longer name that lists mp4 among others.
    EXPECT_TRUE(info->container.contains(QString::fromLatin1(c.container))) << qPrintable(info->container);
    if (c.duration) {
        ASSERT_TRUE(info->durationSeconds.has_value());
        EXPECT_NEAR(*info->durationSeconds, *c.duration, 0.05);
    } else {
        // The message dereferences the optional, which works because gtest evaluates it only on
        // failure, that is, when a value is present.
        EXPECT_FALSE(info->durationSeconds.has_value()) << *info->durationSeconds;
    }
}

// The label becomes the end of the test name, as in Formats/ProbeFormats.ReportsHeaderFields/flac,
// so labels must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Formats, ProbeFormats, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.label); });

// opusenc records the rate of its input in the OpusHead; libavformat hides it behind 48000.
TEST(ContainerProbe, OpusReportsTheHeaderInputRate) {
    const QString wav = tone("opus-src-44k.wav", 1.0, 44100, 2);
    const QString path = fixtures::cached("probe-44k.opus", [&](const QString& out) {
        return fixtures::run("opusenc", {"--quiet", wav, out});
    });
    ASSERT_FALSE(path.isEmpty());
    auto bytes = fixtures::readBytes(path);
    auto info = probeContainer(bytes, "probe-44k.opus");
    ASSERT_TRUE(info.ok()) << qPrintable(info.message());
    EXPECT_EQ(info->codec, "Opus");
    EXPECT_EQ(info->sampleRate, 44100);

    // Only the bytes in memory change. A header rate of 0 must come back as 0, neither replaced by
    // 48000 nor left at the 44100 of the first probe.
    ASSERT_TRUE(fixtures::patchOpusInputRate(bytes, 0));
    info = probeContainer(bytes, "probe-44k.opus");
    ASSERT_TRUE(info.ok()) << "a page with a bad CRC would not have been read: " << qPrintable(info.message());
    EXPECT_EQ(info->sampleRate, 0);
}

// Cover art is a video stream with the attached-picture flag; it must never stand in for
// the audio, whichever stream comes first.
TEST(ContainerProbe, CoverImagesAreSkipped) {
    const QString png = fixtures::cached("cover.png", [](const QString& out) {
        return fixtures::run("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "color=c=red:s=64x64",
                                        "-frames:v", "1", out});
    });
    const QString wav = tone("cover-src.wav", 1.0, 44100, 2);
    for (const QString& name : {QStringLiteral("cover.flac"), QStringLiteral("cover.m4a")}) {
        const QString path = fixtures::cached(name, [&](const QString& out) {
            // Mapping input 0, the picture, before input 1, the wav, asks ffmpeg for the picture
            // first, so a probe that simply took the first stream could be caught out.
            return fixtures::run("ffmpeg", {"-v", "error", "-y", "-i", png, "-i", wav, "-map", "0", "-map", "1",
                                            "-c:v", name.endsWith("m4a") ? "mjpeg" : "png", "-disposition:v",
                                            "attached_pic", "-c:a", name.endsWith("m4a") ? "aac" : "flac", out});
        });
        ASSERT_FALSE(path.isEmpty()) << qPrintable(name);
        const auto info = probeContainer(fixtures::readBytes(path), name);
        ASSERT_TRUE(info.ok()) << qPrintable(name) << ": " << qPrintable(info.message());
        EXPECT_EQ(info->sampleRate, 44100) << qPrintable(name);
        EXPECT_EQ(info->channels, 2) << qPrintable(name);
    }
}

}  // namespace
}  // namespace korvani
