// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "cli_run.h"
#include "fixtures.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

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
