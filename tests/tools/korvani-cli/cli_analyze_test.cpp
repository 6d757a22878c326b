// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "cli_run.h"
#include "fixtures.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace korvani {
namespace {

// Runs the program's analyze command on generated audio and on bad input, then reads the JSON
// objects it prints, one per file in argument order. A file that can't be analysed is reported in
// its own line and leaves the exit code at 0, while a wrong command line gives 2. The tone comes
// from a cached fixture, so both tests share one file.
testing::CliRun analyze(const QStringList& arguments) {
    return testing::runCli(QStringLiteral(KORVANI_CLI), QStringList{"analyze"} + arguments, 120000);
}

// A tone after a quarter second of silence, so Sample 0 is not trivially 0.
QString lateTone() {
    return fixtures::cached("cli-late.flac", [](const QString& out) {
        // The filter syntax splits at commas, so those inside the expression are escaped with a
        // backslash. The sample is 0 until t reaches 0.25, then a 440 Hz sine at 0.3.
        return fixtures::run("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                                        "aevalsrc=if(gte(t\\,0.25)\\,0.3*sin(2*PI*440*t)\\,0):s=48000:d=1", out});
    });
}

TEST(CliAnalyze, OneLinePerFileAndFailuresAreData) {
    const QString good = lateTone();
    const QString empty = fixtures::cached("cli-empty.mp3", [](const QString& out) { return fixtures::writeBytes(out, {}); });
    const testing::CliRun run = analyze({good, empty, "notes.txt"});
    // Two of the three inputs fail, yet the run as a whole counts as successful.
    ASSERT_EQ(run.exitCode, 0);
    ASSERT_EQ(run.lines.size(), 3);

    const QJsonObject& decoded = run.lines[0];
    EXPECT_EQ(decoded["file"].toString(), good);
    // One second of a plain tone: analysed, and the record is there.
    EXPECT_EQ(decoded["status"].toString(), "ready");
    EXPECT_TRUE(decoded["result"].isObject());
    EXPECT_EQ(decoded["result"].toObject()["tonalCoverageSeconds"].toDouble(), 1.0);
    EXPECT_EQ(decoded["format"].toString(), "FLAC");
    EXPECT_EQ(decoded["sampleRate"].toInt(), 48000);
    EXPECT_EQ(decoded["channels"].toInt(), 1);
    EXPECT_EQ(decoded["frames"].toInteger(), 48000);
    // 0.25 s * 48000 = frame 12000. 440 * 0.25 is 110 whole cycles, so the tone begins at a zero
    // crossing and its very first sample is still silent; the tolerance of 2 frames covers that.
    EXPECT_NEAR(decoded["start"].toDouble(), 12000, 2);
    EXPECT_FALSE(decoded["silent"].toBool());

    EXPECT_EQ(run.lines[1]["status"].toString(), "error");
    EXPECT_EQ(run.lines[1]["message"].toString(), QString::fromUtf8("Keine gültige MP3 erkannt. Bitte eine unbeschädigte MP3 auswählen."));
    EXPECT_EQ(run.lines[2]["message"].toString(), QString::fromUtf8("Bitte MP3, WAV, FLAC, OGG, OPUS, M4A oder AAC auswählen."));
}

// Inputs that once held the analysis forever or passed nonsense as a result, and what the
// fuzzers found since: each ends in time with a message or with a valid result.
TEST(CliAnalyze, HostileInputsEndWithAMessageOrAValidResult) {
    constexpr int kRate = 44100;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> music(2 * 8 * kRate);  // 8 s of a pulsed 220 Hz tone, stereo
    for (std::size_t i = 0; i < music.size() / 2; ++i) {
        const double t = static_cast<double>(i) / kRate;
        music[2 * i] = music[2 * i + 1] = (std::fmod(t, 0.5) < 0.25 ? 0.3 : 0.0) * std::sin(2 * 3.141592653589793 * 220 * t);
    }
    auto withPair = [&](double left, double right) {
        auto s = music;
        s[2 * 3 * kRate] = left;
        s[2 * 3 * kRate + 1] = right;
        return s;
    };
    std::vector<double> shortBurst(2 * 10 * kRate + 2 * 44, 0.0);  // 10 s of silence, 1 ms of sound
    for (std::size_t i = 2 * 10 * kRate; i < shortBurst.size(); ++i) shortBurst[i] = 0.5;
    const std::pair<const char*, std::vector<double>> kCases[] = {
        {"one-nan.wav", withPair(nan, 0.1)},
        {"one-inf.wav", withPair(inf, -inf)},
        {"pair-2e19.wav", withPair(2e19, 2e19)},
        {"one-1e18.wav", withPair(1e18, 0.1)},
        {"silence-then-1ms.wav", shortBurst},
    };
    QStringList files;
    // No structured binding: clang before 16 cannot capture one in a lambda.
    for (const auto& entry : kCases)
        files << fixtures::cached(QString::fromLatin1(entry.first), [&](const QString& out) {
            return fixtures::writeBytes(out, fixtures::floatWav(entry.second, 2, kRate));
        });
    // Forty bit flips in the exponents of a float WAV (the highest bits of a sample).
    files << fixtures::cached("flipped-float.wav", [&](const QString& out) {
        auto bytes = fixtures::floatWav(music, 2, kRate);
        std::uint32_t seed = 26;
        for (int flip = 0; flip < 40; ++flip) {
            seed = seed * 1664525u + 1013904223u;
            const std::size_t sample = (seed >> 8) % music.size();
            bytes[44 + 4 * sample + 3 - (seed & 1)] ^= static_cast<std::uint8_t>(0x40 >> (seed >> 30));
        }
        return fixtures::writeBytes(out, bytes);
    });
    // Found by scripts/mutants (seed 20270103, float WAV no. 828): 24 bytes inserted into the
    // samples of a two-second chord, so every float after them is read from shifted bytes;
    // its chroma overflowed and the record held a chroma contrast that was no number.
    files << fixtures::cached("mutant-828.wav", [](const QString& out) {
        const QString seed = out + QStringLiteral(".seed.wav");
        if (!fixtures::run("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                                      "aevalsrc=0.25*sin(2*PI*110*t)+0.3*lt(mod(t\\,0.5)\\,0.08)*sin(2*PI*(220+220*mod(floor(t*2)\\,2))*t)"
                                      "|0.25*sin(2*PI*110*t)+0.3*lt(mod(t\\,0.5)\\,0.08)*sin(2*PI*330*t):s=44100:d=2",
                                      "-c:a", "pcm_f32le", seed}))
            return false;
        auto bytes = fixtures::readBytes(seed);
        if (bytes.size() != 705714) return false;
        bytes[673181] = 103;
        bytes[618489] ^= 8;
        bytes[38965] ^= 16;
        const std::uint8_t inserted[] = {0xfb, 0xb2, 0x38, 0xc0, 0x38, 0x72, 0xfd, 0xae, 0xe9, 0x68, 0xb9, 0x8a,
                                         0x9c, 0x12, 0x10, 0x25, 0x07, 0x08, 0xa9, 0xb7, 0xa8, 0x25, 0x15, 0x52};
        bytes.insert(bytes.begin() + 453955, std::begin(inserted), std::end(inserted));
        return fixtures::writeBytes(out, bytes);
    });

    const testing::CliRun run = analyze(files);
    ASSERT_EQ(run.exitCode, 0) << "korvani-cli did not end in time";
    ASSERT_EQ(run.lines.size(), files.size());
    for (const QJsonObject& line : run.lines) {
        SCOPED_TRACE(line["file"].toString().toStdString());
        const QString status = line["status"].toString();
        ASSERT_TRUE(status == "ready" || status == "error") << status.toStdString();
        EXPECT_FALSE(line["message"].toString().isEmpty());
        if (status != "ready") continue;
        const double bpm = line["bpm"].toDouble();
        EXPECT_TRUE(bpm == 0 || (bpm >= 20 && bpm <= 400)) << bpm;
        EXPECT_FALSE(QJsonDocument(line).toJson().contains("NaN"));
    }
}

TEST(CliAnalyze, ThresholdOptionAndUsageErrors) {
    const testing::CliRun strict = analyze({"--threshold", "-48", lateTone()});
    ASSERT_EQ(strict.exitCode, 0);
    ASSERT_EQ(strict.lines.size(), 1);
    EXPECT_FALSE(strict.lines[0]["silent"].toBool());  // 0.3 is well above −48 dB

    const testing::CliRun timed = analyze({"--timing", lateTone()});
    ASSERT_EQ(timed.lines.size(), 1);
    EXPECT_GT(timed.lines[0]["timing"].toObject()["analysisSeconds"].toDouble(), 0);

    // In turn: no files, a threshold that is refused although -48 is accepted above, an option
    // without its value, and an unknown option.
    for (const QStringList& wrong : {QStringList{}, QStringList{"--threshold", "-50", "a.wav"}, QStringList{"--threshold"},
                                     QStringList{"--bogus", "a.wav"}}) {
        EXPECT_EQ(analyze(wrong).exitCode, 2) << qPrintable(wrong.join(' '));
    }
}

}  // namespace
}  // namespace korvani
