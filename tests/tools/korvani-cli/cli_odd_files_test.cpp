// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "cli_run.h"
#include "fixtures.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace korvani {
namespace {

// A pipe and a device named like audio files, a folder named like one, and a file whose
// name is not UTF-8, handed over by the shell as bytes (QProcess would re-encode a name it
// is given as text). Each file gets its line at once, the folder stands for the audio files
// in it, and the run ends normally.
TEST(CliOddFiles, EachFileGetsItsLineAndTheRunEnds) {
    const QString dir = fixtures::scratchDir() + "/cli-odd";
    fixtures::run("rm", {"-rf", dir});  // Qt's listing skips the name that is not UTF-8
    ASSERT_TRUE(QDir().mkpath(dir));
    const QByteArray native = QFile::encodeName(dir);
    ASSERT_EQ(::mkfifo((native + "/pipe.wav").constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkdir(dir + "/folder.wav"));
    ASSERT_EQ(::symlink("/dev/zero", (native + "/device.wav").constData()), 0);
    const QString good = fixtures::tone("cli-odd-good.wav", 1.0, 44100, 1);
    ASSERT_EQ(::link(QFile::encodeName(good).constData(), (native + "/caf\xE9.wav").constData()), 0);
    ASSERT_EQ(::link(QFile::encodeName(good).constData(), (native + "/folder.wav/inside.wav").constData()), 0);

    const testing::CliRun run = testing::runCli(
        "sh", {"-c", "exec \"$0\" analyze \"$1\"/*.wav", QStringLiteral(KORVANI_CLI), dir}, 120000);
    ASSERT_EQ(run.exitCode, 0);
    ASSERT_EQ(run.lines.size(), 4);
    const QString notRegular = QString::fromUtf8("Keine normale Datei (Ordner, Pipe oder Gerät).");
    int refused = 0;
    for (const QJsonObject& line : run.lines) {
        const QString file = line["file"].toString();
        SCOPED_TRACE(file.toStdString());
        if (file.endsWith("pipe.wav") || file.endsWith("device.wav")) {
            EXPECT_EQ(line["status"].toString(), "error");
            EXPECT_EQ(line["message"].toString(), notRegular);
            ++refused;
            continue;
        }
        // The byte that is not UTF-8 reaches the JSON as its own escape, and the file is read.
        EXPECT_TRUE(file.endsWith(QStringLiteral("caf") + QChar(0xDCE9) + ".wav") || file == dir + "/folder.wav/inside.wav");
        EXPECT_EQ(line["status"].toString(), "ready") << line["message"].toString().toStdString();
        EXPECT_EQ(line["frames"].toInteger(), 44100);
    }
    EXPECT_EQ(refused, 2);
}

}  // namespace
}  // namespace korvani
