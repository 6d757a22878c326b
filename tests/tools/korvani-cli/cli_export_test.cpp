// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "export_checks.h"
#include "cli_run.h"
#include "fixtures.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace korvani {
namespace {

using namespace exportchecks;

// Runs the command-line program's export on generated audio and checks three results: the exit
// code, the JSON lines it prints, and the WAVs or archive it leaves. Each test passes its own
// arguments through this helper, which puts the subcommand in front of them. Lines come back in
// input order, so a test finds a file's result by its position. The written audio is then decoded
// or split into chunks, because a line saying "exported" does not prove what is in the file.
testing::CliRun exportFiles(const QStringList& arguments) {
    return testing::runCli(QStringLiteral(KORVANI_CLI), QStringList{"export"} + arguments);
}

// The bad file stands between two good ones, so the test also shows that a failure does not stop
// the files after it.
TEST(CliExport, SessionArchiveOfTheGoodFilesAndTheFailuresAsLines) {
    const QString a = fixtures::tone("cli-export-a.flac", 0.5, 48000, 2);
    const QString b = fixtures::tone("cli-export-b.wav", 0.3, 44100, 1);
    const QString dir = scratch("cli-zip");
    const QString zip = dir + "/KVN-Session.zip";
    const testing::CliRun run = exportFiles({"--bpm", "120", "--key", "A Minor", "--zip", zip, a, "notes.txt", b});
    EXPECT_EQ(run.exitCode, 1);  // one file could not be exported
    ASSERT_EQ(run.lines.size(), 3);
    EXPECT_EQ(run.lines[0]["status"].toString(), "exported");
    EXPECT_EQ(run.lines[0]["name"].toString(), "cli-export-a_A-Minor_120BPM.wav");
    EXPECT_EQ(run.lines[1]["status"].toString(), "error");
    EXPECT_EQ(run.lines[1]["message"].toString(),
              QString::fromUtf8("Bitte MP3, WAV, FLAC, OGG, OPUS, M4A oder AAC auswählen."));
    EXPECT_EQ(run.lines[2]["status"].toString(), "exported");

    EXPECT_EQ(unzipTest(zip), 0);
    const auto report = inspectZip(zip, dir + "/out");
    ASSERT_TRUE(report.has_value());
    const QJsonArray entries = (*report)["entries"].toArray();
    // The failed file has a line but no archive entry, so positions shift: the second WAV is
    // lines[2] in the output and entries[1] in the archive.
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[1].toObject()["name"].toString(), "cli-export-b_A-Minor_120BPM.wav");
    // In mono one decoded value is one frame: 0.3 s at 44100 Hz is 13230 values, less the start
    // offset that the file's line reports.
    const auto decoded = decodeWithFfmpeg(dir + "/out/cli-export-b_A-Minor_120BPM.wav");
    ASSERT_TRUE(decoded.has_value());
    // 0.3 s of mono from Sample 0.
    EXPECT_EQ(static_cast<qint64>(decoded->size()), 13230 - run.lines[2]["start"].toInteger());
}

TEST(CliExport, WavFilesWithProfileAndHeadroom) {
    // The two channels peak at 0.9 and 0.5. The louder one decides the level, so the peak measured
    // below comes from the 0.9 sine.
    const QString a = fixtures::cached("cli-export-loud.flac", [](const QString& out) {
        return fixtures::run("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                                        "aevalsrc=0.9*sin(2*PI*440*t)|0.5*sin(2*PI*660*t):s=48000:d=0.5", out});
    });
    const QString dir = scratch("cli-out");
    // The same file twice: the second WAV must not overwrite the first.
    const testing::CliRun run = exportFiles(
        {"--profile", "ableton", "--headroom", "-8", "--bpm", "98.5", "--key", "C# Major", "--out", dir, a, a});
    ASSERT_EQ(run.exitCode, 0);
    ASSERT_EQ(run.lines.size(), 2);
    // The sharp sign is spelled out in the name, the tempo keeps its decimal, and the counter for
    // the repeated input goes before the extension.
    EXPECT_EQ(run.lines[1]["name"].toString(), "cli-export-loud_Csharp-Major_98.5BPM_2.wav");
    for (const QString name : {"cli-export-loud_Csharp-Major_98.5BPM.wav", "cli-export-loud_Csharp-Major_98.5BPM_2.wav"}) {
        const auto chunks = riffChunks(readFile(dir + "/" + name));
        ASSERT_TRUE(chunks.has_value()) << name.toStdString();
        // RIFF identifiers are four characters long, hence the space after fmt. The string pins
        // the order of the chunks as well as their presence.
        EXPECT_EQ(chunkIds(*chunks), "fmt |LIST|data");
        // The 0.9 peak is lowered to -8 dBFS.
        const auto decoded = decodeWithFfmpeg(dir + "/" + name);
        ASSERT_TRUE(decoded.has_value());
        const auto peak = *std::max_element(decoded->begin(), decoded->end());
        // -8 dB is a factor of about 0.3981, which on the 24-bit full scale of 8388607 gives a
        // peak near 3339565. Two steps either way are allowed for rounding.
        EXPECT_NEAR(peak, std::pow(10.0, -8.0 / 20) * 8388607, 2);
    }
}

TEST(CliExport, KeysInEveryNotationExportUnderTheSharpName) {
    const QString a = fixtures::tone("cli-export-a.flac", 0.5, 48000, 2);
    // Sharp and flat spelling, the Camelot code in both letter cases and the Open Key code 8d all
    // mean the same key, so each must give the same file name.
    for (const char* key : {"C# Major", "Db Major", "3B", "3b", "8d"}) {
        const QString dir = scratch(QStringLiteral("cli-key-") + QString::fromUtf8(key).replace(' ', '-'));
        const testing::CliRun run = exportFiles({"--bpm", "120", "--key", key, "--out", dir, a});
        ASSERT_EQ(run.exitCode, 0) << key;
        ASSERT_EQ(run.lines.size(), 1) << key;
        EXPECT_EQ(run.lines[0]["name"].toString(), "cli-export-a_Csharp-Major_120BPM.wav") << key;
    }
}

// A folder of WAVs exported several at once gives the files and lines of one at a time,
// names made unique in input order, and no part file left behind.
TEST(CliExport, FoldersExportInParallelAsInSequence) {
    const QString source = scratch("cli-export-folder");
    QDir(source).mkpath("sub");
    const QString a = fixtures::tone("cli-export-a.flac", 0.5, 48000, 2);
    const QString b = fixtures::tone("cli-export-b.wav", 0.3, 44100, 1);
    // QFile::copy refuses to overwrite, so the scratch folder has to start without these names.
    // notes.txt holds real audio under a foreign extension: found inside a folder it is passed
    // over without a line, unlike the text file named outright in the first test.
    for (const auto& [from, to] : {std::pair{a, "1.flac"}, {b, "2.wav"}, {a, "3.flac"}, {b, "sub/4.wav"}, {b, "notes.txt"}})
        ASSERT_TRUE(QFile::copy(from, source + "/" + to));
    const QStringList given = {"--bpm", "120", "--key", "A Minor", "--recursive"};
    QList<QList<QJsonObject>> lines;
    QList<QStringList> folders;
    for (const char* jobs : {"1", "4"}) {
        const QString out = scratch(QStringLiteral("cli-export-folder-out-%1").arg(jobs));
        const testing::CliRun run = exportFiles(given + QStringList{"--jobs", jobs, "--out", out, source});
        EXPECT_EQ(run.exitCode, 0) << jobs;
        lines << run.lines;
        // Hidden files are listed too, so a leftover temporary file would show up in the
        // comparison with the expected names.
        folders << QDir(out).entryList(QDir::Files | QDir::Hidden);
    }
    ASSERT_EQ(lines[0].size(), 4);
    // Whole objects are compared, so a field that differs between the two runs, such as the output
    // folder, would fail here.
    EXPECT_EQ(lines[0], lines[1]);
    QStringList names;
    for (const QJsonObject& line : lines[0]) names << line["name"].toString();
    EXPECT_EQ(names, (QStringList{"1_A-Minor_120BPM.wav", "2_A-Minor_120BPM.wav", "3_A-Minor_120BPM.wav", "4_A-Minor_120BPM.wav"}));
    EXPECT_EQ(folders[0], names);
    EXPECT_EQ(folders[1], names);
    for (const QString& name : names) {
        const QByteArray one = readFile(QString(KORVANI_TEST_TMP) + "/export/cli-export-folder-out-1/" + name);
        // A plain WAV header takes 44 bytes. Asking for more also keeps two empty reads from
        // passing as equal files.
        EXPECT_GT(one.size(), 44);
        EXPECT_EQ(one, readFile(QString(KORVANI_TEST_TMP) + "/export/cli-export-folder-out-4/" + name)) << name.toStdString();
    }
    // The archive takes folders too: one session, one export.
    const QString zip = scratch("cli-export-folder-zip") + "/all.zip";
    const testing::CliRun archived = exportFiles(given + QStringList{"--zip", zip, source});
    EXPECT_EQ(archived.exitCode, 0);
    ASSERT_EQ(archived.lines.size(), 4);
    EXPECT_EQ(unzipTest(zip), 0);
}

TEST(CliExport, UsageErrors) {
    const QString a = fixtures::tone("cli-export-a.flac", 0.5, 48000, 2);
    // Exit code 2 marks a refused command line, apart from the 1 given when a file fails. -7 is
    // refused although -8 is accepted above, and the last case leaves an option without its value.
    const QList<QStringList> cases = {
        {a},                                                // no destination
        {"--out", "x", "--zip", "y.zip", a},                // both destinations
        {"--zip", "y.zip"},                                 // no files
        {"--headroom", "-7", "--zip", "y.zip", a},
        {"--profile", "cakewalk", "--zip", "y.zip", a},
        {"--key", "Cb Major", "--zip", "y.zip", a},         // only the five flats of the key list
        {"--key", "13A", "--zip", "y.zip", a},
        {"--bpm", "400.01", "--zip", "y.zip", a},
        {"--bpm"},
    };
    for (const QStringList& arguments : cases) EXPECT_EQ(exportFiles(arguments).exitCode, 2) << arguments.join(' ').toStdString();
}

}  // namespace
}  // namespace korvani
