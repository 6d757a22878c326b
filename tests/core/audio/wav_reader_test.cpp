// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

// Reads our WAV files back with an independent decoder (the ffmpeg command-line tool)
// and walks their RIFF structure by hand.
#include "core/audio/wav_encoder.h"

#include "core/base/rounding.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace korvani {
namespace {

using Samples = std::vector<float>;

std::uint32_t le32(const QByteArray& data, qsizetype at) {
    std::uint32_t value = 0;
    // Goes from the highest byte down, so B9 0B 00 00 gives 3001. Without the unsigned cast a
    // signed B9 would fill the upper bytes with ones.
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<std::uint8_t>(data[at + i]);
    return value;
}

// Chunk ids after "RIFF....WAVE", checking that the sizes lead exactly to the file end.
std::vector<QByteArray> chunkIds(const QByteArray& file) {
    std::vector<QByteArray> ids;
    qsizetype at = 12;
    while (at + 8 <= file.size()) {
        ids.push_back(file.mid(at, 4));
        const std::uint32_t size = le32(file, at + 4);
        // An odd chunk is followed by a pad byte that its size leaves out; without this step the
        // next id would be read one byte early.
        at += 8 + size + (size % 2);
    }
    // Fails both when a size points past the end and when stray bytes follow the last chunk.
    EXPECT_EQ(at, file.size());
    return ids;
}

// The 24-bit value a sample must have, worked out independently of the encoder.
std::int32_t expected24(float sample, double gain) {
    // Must come before the clamp, which lets NaN through, and converting NaN to an integer is
    // undefined.
    if (std::isnan(sample)) return 0;
    const double x = std::clamp(static_cast<double>(sample) * gain, -1.0, 1.0);
    // The two scales differ because 24 bits reach from -8388608 to 8388607, so both ends of the
    // clamped range fit. At gain 1, 0.5 gives 4194303.5 and rounds up to 4194304.
    return static_cast<std::int32_t>(roundHalfUpToInt(x < 0 ? x * 8388608.0 : x * 8388607.0));
}

// Needs at least 6 frames for the fixed values. The random range goes beyond full scale so that
// clipping is exercised, and the fixed seed makes a failure repeatable.
Samples testSignal(std::size_t frames, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(-1.3f, 1.3f);
    Samples samples(frames);
    for (float& s : samples) s = value(random);
    samples[1] = 1.0f;
    samples[2] = -1.0f;
    samples[3] = 0.5f;
    samples[4] = std::numeric_limits<float>::quiet_NaN();
    samples[5] = 1.7f;
    return samples;
}

class WavReader : public ::testing::Test {
protected:
    // The skip macro returns from SetUp and also keeps the test body from running, so the
    // directory is made only when it is needed.
    void SetUp() override {
        if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
            GTEST_SKIP() << "ffmpeg not installed";
        QDir().mkpath(QStringLiteral(KORVANI_TEST_TMP));
    }

    // Decodes with ffmpeg to 32-bit integers: 24-bit values land in the top 24 bits.
    std::vector<std::int32_t> decode(const QByteArray& wav, const QString& name) {
        // Both tests write to the same directory, so each must pass its own file name.
        const QString path = QDir(QStringLiteral(KORVANI_TEST_TMP)).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(wav);
        // Closing flushes the buffered bytes; ffmpeg could otherwise read a shortened file.
        file.close();
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path,
                      QStringLiteral("-f"), QStringLiteral("s32le"), QStringLiteral("-acodec"),
                      QStringLiteral("pcm_s32le"), QStringLiteral("-")});
        EXPECT_TRUE(ffmpeg.waitForFinished(60000));
        EXPECT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
        const QByteArray raw = ffmpeg.readAllStandardOutput();
        std::vector<std::int32_t> values(static_cast<std::size_t>(raw.size()) / 4);
        // Copies the little-endian output as it is, which gives the right values only on a
        // little-endian host.
        std::memcpy(values.data(), raw.constData(), values.size() * 4);
        QFile::remove(path);
        return values;
    }
};

TEST_F(WavReader, StereoWithAcidAndListDecodesBitExactly) {
    const Samples left = testSignal(3001, 1), right = testSignal(3001, 2);
    const std::vector<ChannelView> views = {left, right};
    constexpr double kStart = 100;
    const auto metadata = wavExportMetadata(QStringLiteral("universal"), 120, QStringLiteral("A Minor"),
                                            3001, kStart, 44100, QStringLiteral("Song.wav"));
    const auto wav = encodeWav(views, 44100, kStart, -6, metadata);
    ASSERT_TRUE(wav.ok());

    const std::vector<QByteArray> ids = {"fmt ", "acid", "LIST", "data"};
    EXPECT_EQ(chunkIds(*wav), ids);

    // The gain comes from the encoder's own code, so this test checks how it is applied, not how
    // it is worked out. Being below 1, it makes sure that scaling really takes place.
    const double gain = *exportGain(views, kStart, -6);
    EXPECT_LT(gain, 1.0);
    const auto decoded = decode(*wav, QStringLiteral("reader-stereo.wav"));
    ASSERT_EQ(decoded.size(), 2u * (3001 - 100));
    for (std::size_t frame = 0; frame < 2901; ++frame) {
        // The shift drops the empty low byte and keeps the sign. Output frame 0 is input frame
        // 100, as the export leaves out everything before the start.
        ASSERT_EQ(decoded[2 * frame] >> 8, expected24(left[frame + 100], gain)) << frame;
        ASSERT_EQ(decoded[2 * frame + 1] >> 8, expected24(right[frame + 100], gain)) << frame;
        ASSERT_EQ(decoded[2 * frame] & 0xFF, 0);
    }
}

// 2001 mono frames of 3 bytes make 6003 data bytes, so the chunk needs a pad; the even file size
// and the decoded count show that it is written but not heard as sound.
TEST_F(WavReader, OddLengthMonoWithListOnlyDecodesBitExactly) {
    const Samples mono = testSignal(2001, 3);
    const std::vector<ChannelView> views = {mono};
    const auto metadata = wavExportMetadata(QStringLiteral("ableton"), 98.5, QString::fromUtf8("F# Minor"),
                                            2001, 0, 22050, QString::fromUtf8("Müller.flac"));
    const auto wav = encodeWav(views, 22050, 0, 0, metadata);
    ASSERT_TRUE(wav.ok());
    ASSERT_EQ(wav->size() % 2, 0);

    const std::vector<QByteArray> ids = {"fmt ", "LIST", "data"};
    EXPECT_EQ(chunkIds(*wav), ids);

    const auto decoded = decode(*wav, QStringLiteral("reader-mono.wav"));
    ASSERT_EQ(decoded.size(), 2001u);
    // Start 0 keeps the fixed samples in the file, so full scale, NaN and 1.7 are compared here.
    // The expected gain of 1.0 means that louder samples are clipped, not scaled down.
    for (std::size_t i = 0; i < decoded.size(); ++i) ASSERT_EQ(decoded[i] >> 8, expected24(mono[i], 1.0)) << i;
}

}  // namespace
}  // namespace korvani
