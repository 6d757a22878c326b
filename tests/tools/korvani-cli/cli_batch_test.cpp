// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

// korvani-cli analyze over many files: folders, order, parallel runs, output files, resuming,
// interruption, CSV, help and exit codes, run as a user runs the program.

#include "cli_run.h"
#include "export_checks.h"
#include "fixtures.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

#include <sched.h>
#include <unistd.h>

namespace korvani {
namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct Outcome {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Outcome cli(const QStringList& arguments, const QString& workDir = {}) {
    QProcess process;
    if (!workDir.isEmpty()) process.setWorkingDirectory(workDir);
    process.start(QStringLiteral(KORVANI_CLI), arguments);
    process.waitForFinished(240000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
            process.readAllStandardError()};
}

QStringList fileFields(const QByteArray& jsonLines) {
    QStringList files;
    for (const QByteArray& line : jsonLines.split('\n'))
        if (!line.isEmpty()) files << QJsonDocument::fromJson(line).object().value("file").toString();
    return files;
}

// Six short files of mixed formats, the longest first, so that with several at once the
// later ones finish first and the order has to be restored.
QStringList mixedFiles() {
    struct Source {
        const char* name;
        double seconds;
        int rate;
        int channels;
        QStringList codec;
    };
    const Source sources[] = {
        {"cli-batch-0.flac", 3.0, 48000, 2, {}},
        {"cli-batch-1.ogg", 2.2, 44100, 1, {"-c:a", "libvorbis"}},
        {"cli-batch-2.wav", 1.6, 22050, 2, {}},
        {"cli-batch-3.m4a", 1.2, 44100, 2, {"-c:a", "aac"}},
        {"cli-batch-4.mp3", 0.8, 32000, 1, {"-c:a", "libmp3lame"}},
        {"cli-batch-5.wav", 0.5, 44100, 1, {}},
    };
    QStringList files;
    for (const Source& s : sources) files << fixtures::tone(s.name, s.seconds, s.rate, s.channels, s.codec);
    return files;
}

// A copy of the mixed files in a fresh folder, for runs that change or list a folder.
QString library(const QString& name) {
    const QString dir = exportchecks::scratch(name);
    for (const QString& file : mixedFiles()) QFile::copy(file, dir + "/" + QFileInfo(file).fileName());
    return dir;
}

TEST(CliBatch, FoldersGiveTheWindowsAudioFilesSortedAndSubfoldersOnlyWhenRecursive) {
    const QString dir = exportchecks::scratch("cli-walk");
    const QString audio = mixedFiles().last();
    // Names the window accepts in any case, names it does not, hidden files and a subfolder.
    for (const char* name : {"b.WAV", "a.wav", "c.wave", "d.oga", "e.Opus", "f.aiff", "notes.txt", "._g.wav",
                             "sub/h.flac", ".hidden/i.wav", "sub/deeper/j.m4a"}) {
        QDir(dir).mkpath(QFileInfo(dir + "/" + name).path());
        ASSERT_TRUE(QFile::copy(audio, dir + "/" + name)) << name;
    }
    // A name that is not UTF-8 is listed as the platform gives it (and sorted by its bytes).
    const QByteArray latin1 = QFile::encodeName(dir) + "/caf\xE9.wav";
    ::unlink(latin1.constData());  // Qt's clean-up of the folder does not see it
    ASSERT_EQ(::link(QFile::encodeName(audio).constData(), latin1.constData()), 0);
    const QStringList top = {dir + "/a.wav", dir + "/b.WAV", dir + "/c.wave", dir + "/caf" + QChar(0xDCE9) + ".wav",
                             dir + "/d.oga", dir + "/e.Opus"};
    EXPECT_EQ(fileFields(cli({"analyze", dir}).out), top);
    EXPECT_EQ(fileFields(cli({"analyze", "--recursive", dir}).out),
              (top + QStringList{dir + "/sub/deeper/j.m4a", dir + "/sub/h.flac"}));

    // Files named on the command line keep their place, folders expand where they stand, and
    // a named file the window refuses is a line that says so.
    const Outcome mixed = cli({"analyze", dir + "/sub/h.flac", dir + "/sub", dir + "/notes.txt"});
    EXPECT_EQ(mixed.exitCode, 0);
    EXPECT_EQ(fileFields(mixed.out), (QStringList{dir + "/sub/h.flac", dir + "/sub/h.flac", dir + "/notes.txt"}));
    // A folder written with a trailing slash names its files without a double one.
    EXPECT_EQ(fileFields(cli({"analyze", dir + "/sub/"}).out), QStringList{dir + "/sub/h.flac"});
    // An empty folder is no error: nothing to analyse.
    const Outcome empty = cli({"analyze", exportchecks::scratch("cli-walk-empty")});
    EXPECT_EQ(empty.exitCode, 0);
    EXPECT_TRUE(empty.out.isEmpty());
}

TEST(CliBatch, ParallelRunsWriteTheSequentialBytesInInputOrder) {
    const QStringList files = mixedFiles();
    const QString dir = exportchecks::scratch("cli-parallel");
    const Outcome sequential = cli(QStringList{"analyze", "--jobs", "1"} + files);
    ASSERT_EQ(sequential.exitCode, 0);
    EXPECT_EQ(fileFields(sequential.out), files);
    for (const QString& line : QString::fromUtf8(sequential.out).split('\n', Qt::SkipEmptyParts))
        EXPECT_TRUE(line.contains("\"status\":\"ready\"")) << qPrintable(line.left(200));
    for (const char* jobs : {"3", "6"}) {
        EXPECT_EQ(cli(QStringList{"analyze", "--jobs", jobs} + files).out, sequential.out) << jobs;
    }
    // Into a file, by default as many at once as there are cores.
    ASSERT_EQ(cli(QStringList{"analyze", "-j", "1", "-o", dir + "/one.jsonl"} + files).exitCode, 0);
    ASSERT_EQ(cli(QStringList{"analyze", "--output=" + dir + "/all.jsonl"} + files).exitCode, 0);
    EXPECT_EQ(readAll(dir + "/all.jsonl"), readAll(dir + "/one.jsonl"));
    // Lines in a file carry what --resume compares; standard output keeps the bare record.
    const QJsonObject first = QJsonDocument::fromJson(readAll(dir + "/one.jsonl").split('\n').front()).object();
    EXPECT_EQ(first["size"].toInteger(), QFileInfo(files[0]).size());
    EXPECT_EQ(first["modified"].toString(), QFileInfo(files[0]).lastModified().toUTC().toString(Qt::ISODateWithMs));
    EXPECT_FALSE(sequential.out.contains("\"modified\""));
}

// Starts a run into `output` and stops it with `signal` once `lines` lines are written.
int interruptedRun(const QStringList& arguments, const QString& output, int lines, int signal) {
    QProcess process;
    process.start(QStringLiteral(KORVANI_CLI), arguments);
    // Looked at every millisecond: an optimised build analyses the remaining files within a
    // coarser step, and the stop would then find the run already finished.
    for (int waited = 0; readAll(output).count('\n') < lines && waited < 120000; ++waited) {
        if (process.state() == QProcess::NotRunning) return -2;  // it finished before the stop
        QThread::msleep(1);
    }
    ::kill(static_cast<pid_t>(process.processId()), signal);
    process.waitForFinished(120000);
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

TEST(CliBatch, AKilledOrInterruptedRunResumesToTheUninterruptedFile) {
    const QString dir = library("cli-resume");
    for (const char* format : {"jsonl", "csv"}) {
        SCOPED_TRACE(format);
        const QString whole = dir + "/whole." + format, part = dir + "/part." + format;
        const QStringList run = {"analyze", "--jobs", "2", "--format", format, dir};
        ASSERT_EQ(cli(run + QStringList{"-o", whole}).exitCode, 0);
        const QByteArray expected = readAll(whole);
        ASSERT_EQ(expected.count('\n'), format == QLatin1String("csv") ? 7 : 6);

        // Killed outright: what it wrote is a prefix of whole lines, here with a line a kill
        // could have cut off in the middle.
        EXPECT_EQ(interruptedRun(run + QStringList{"-o", part}, part, 3, SIGKILL), -1);
        const QByteArray killed = readAll(part);
        EXPECT_TRUE(expected.startsWith(killed));
        QFile cut(part);
        ASSERT_TRUE(cut.open(QIODevice::Append));
        cut.write(format == QLatin1String("csv") ? "\"" + dir.toUtf8() + "/cli-batch-5" : "{\"file\":\"");
        cut.close();
        ASSERT_EQ(cli(run + QStringList{"--resume", "-o", part}).exitCode, 0);
        EXPECT_EQ(readAll(part), expected);

        // Ctrl-C: the files in flight are finished, the file is whole, the status says so.
        QFile::remove(part);
        EXPECT_EQ(interruptedRun(run + QStringList{"-o", part}, part, 2, SIGINT), 130);
        const QByteArray interrupted = readAll(part);
        EXPECT_TRUE(interrupted.endsWith('\n'));
        EXPECT_TRUE(expected.startsWith(interrupted));
        ASSERT_EQ(cli(run + QStringList{"--resume", "-o", part}).exitCode, 0);
        EXPECT_EQ(readAll(part), expected);

        // Nothing left to do: the file stays as it is.
        ASSERT_EQ(cli(run + QStringList{"--resume", "-o", part}).exitCode, 0);
        EXPECT_EQ(readAll(part), expected);
    }
}

TEST(CliBatch, ResumeAnalysesChangedFilesAgainAndRefusesAForeignFile) {
    const QString dir = library("cli-resume-changed");
    const QString output = dir + "/lines.jsonl";
    ASSERT_EQ(cli({"analyze", "-o", output, dir}).exitCode, 0);
    const QList<QByteArray> before = readAll(output).split('\n');

    // A file rewritten since (same size, a new time) is analysed again; its old line goes and
    // the new one is added after the kept lines.
    const QString changed = dir + "/cli-batch-2.wav";
    QFile touched(changed);
    ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
    ASSERT_TRUE(touched.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600), QFileDevice::FileModificationTime));
    touched.close();
    ASSERT_EQ(cli({"analyze", "--resume", "-o", output, dir}).exitCode, 0);
    const QByteArray after = readAll(output);
    EXPECT_EQ(fileFields(after), (QStringList{dir + "/cli-batch-0.flac", dir + "/cli-batch-1.ogg", dir + "/cli-batch-3.m4a",
                                              dir + "/cli-batch-4.mp3", dir + "/cli-batch-5.wav", changed}));
    EXPECT_FALSE(after.contains(before[2]));
    EXPECT_TRUE(after.contains(before[3]));

    // What is not an output of this command (or of another format) is left alone.
    const QString foreign = dir + "/notes.jsonl";
    QFile notes(foreign);
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("shopping list\n");
    notes.close();
    const Outcome refused = cli({"analyze", "--resume", "-o", foreign, dir});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains("cannot resume")) << refused.err.toStdString();
    EXPECT_EQ(readAll(foreign), "shopping list\n");
    EXPECT_EQ(cli({"analyze", "--resume", "--format", "csv", "-o", output, dir}).exitCode, 1);
    EXPECT_EQ(readAll(output), after);
}

TEST(CliBatch, CsvHasTheHeaderAndTheJsonValuesQuotedWhereNeeded) {
    const QString dir = exportchecks::scratch("cli-csv");
    const QString odd = dir + "/loop, \"take 2\".wav";
    ASSERT_TRUE(QFile::copy(mixedFiles()[2], odd));
    const Outcome csv = cli({"analyze", "--format", "csv", odd, dir + "/missing.wav"});
    const Outcome json = cli({"analyze", odd});
    ASSERT_EQ(csv.exitCode, 0);
    const QList<QByteArray> rows = csv.out.split('\n');
    ASSERT_EQ(rows.size(), 4);  // header, two rows, the final line end
    EXPECT_EQ(rows[0], "file,size,modified,status,message,format,sampleRate,channels,frames,start,silent,bpm,key,"
                       "tempoConfidence,keyStrength,keyConsensus,tuningFrequency");
    const QJsonObject line = QJsonDocument::fromJson(json.out).object();
    const QJsonObject result = line["result"].toObject();
    const QByteArray quotedName = "\"" + dir.toUtf8() + "/loop, \"\"take 2\"\".wav\",";
    ASSERT_TRUE(rows[1].startsWith(quotedName)) << rows[1].toStdString();
    const QList<QByteArray> cells = rows[1].mid(quotedName.size()).split(',');
    ASSERT_EQ(cells.size(), 16);
    EXPECT_EQ(cells[0].toLongLong(), QFileInfo(odd).size());
    EXPECT_EQ(cells[1], QFileInfo(odd).lastModified().toUTC().toString(Qt::ISODateWithMs).toUtf8());
    EXPECT_EQ(cells.mid(2, 6), (QList<QByteArray>{"ready", "Bereit", "WAV", "22050", "2", "35280"}));
    EXPECT_EQ(cells[8].toLongLong(), line["start"].toInteger());
    EXPECT_EQ(cells[9], "false");
    // Numbers read back exactly as the JSON line has them.
    EXPECT_EQ(cells[10].toDouble(), line["bpm"].toDouble());
    EXPECT_EQ(cells[11], line["key"].toString().toUtf8());
    EXPECT_EQ(cells[12].toDouble(), result["tempoConfidence"].toDouble());
    EXPECT_EQ(cells[13].toDouble(), result["keyStrength"].toDouble());
    EXPECT_EQ(cells[14], result["keyConsensus"].toBool() ? "true" : "false");
    EXPECT_EQ(cells[15].toDouble(), result["tuningFrequency"].toDouble());
    EXPECT_GT(cells[15].toDouble(), 400);
    // A file that cannot be read: its message, the rest empty.
    EXPECT_TRUE(rows[2].startsWith(dir.toUtf8() + "/missing.wav,0,,error,")) << rows[2].toStdString();
    EXPECT_TRUE(rows[2].endsWith(",,,,,,,,,,,,")) << rows[2].toStdString();
}

TEST(CliBatch, HelpForEveryCommandAndUsageErrorsWithExitCodes) {
    for (const QStringList& arguments : {QStringList{"--help"}, QStringList{"analyze", "--help"}, QStringList{"analyze", "-h", "--bogus"},
                                         QStringList{"export", "--help"}, QStringList{"export", "--zip", "x.zip", "-h"}}) {
        const Outcome help = cli(arguments);
        EXPECT_EQ(help.exitCode, 0) << qPrintable(arguments.join(' '));
        EXPECT_TRUE(help.out.startsWith("Usage: korvani-cli " + (arguments.size() > 1 ? arguments[0].toUtf8() + " " : "")))
            << qPrintable(arguments.join(' '));
        EXPECT_TRUE(help.err.isEmpty());
    }
    const QString audio = mixedFiles().last();
    const QString dir = exportchecks::scratch("cli-usage");
    const struct {
        QStringList arguments;
        int exitCode;
        const char* says;
    } cases[] = {
        {{"analyze"}, 2, "no files or folders given"},
        {{"analyze", "--jobs", "0", audio}, 2, "--jobs takes a whole number from 1"},
        {{"analyze", "--jobs", "1.5", audio}, 2, "--jobs takes a whole number from 1"},
        {{"analyze", "-j"}, 2, "--jobs takes"},
        {{"analyze", "--format", "xml", audio}, 2, "--format takes jsonl or csv"},
        {{"analyze", "--resume", audio}, 2, "--resume needs --output FILE"},
        {{"analyze", "--output", audio}, 2, "no files or folders given"},
        {{"analyze", "--recurse", audio}, 2, "unknown option --recurse"},
        {{"analyze", "-o", dir + "/no/such/folder/out.jsonl", audio}, 1, "cannot write"},
        {{"frobnicate"}, 2, "unknown command frobnicate"},
        // A file called like an option is reached after "--".
        {{"analyze", "--", "-h"}, 0, ""},
    };
    for (const auto& c : cases) {
        const Outcome run = cli(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << qPrintable(c.arguments.join(' '));
        EXPECT_TRUE(run.err.contains(c.says)) << qPrintable(c.arguments.join(' ')) << ": " << run.err.toStdString();
        if (c.exitCode == 2) {
            EXPECT_TRUE(run.out.isEmpty()) << qPrintable(c.arguments.join(' '));
        }
    }
}

TEST(CliBatch, ProgressOnlyOnATerminalAndCoresFromTheAffinity) {
    const QStringList files = mixedFiles().mid(3);
    const QString dir = exportchecks::scratch("cli-progress");
    // Not a terminal: standard error stays empty.
    const Outcome plain = cli(QStringList{"analyze", "-o", dir + "/plain.jsonl"} + files);
    EXPECT_EQ(plain.exitCode, 0);
    EXPECT_TRUE(plain.err.isEmpty()) << plain.err.toStdString();
    // A terminal (script gives the program one): the bar, ending at all files done.
    QString command = QStringLiteral(KORVANI_CLI) + " analyze -o " + dir + "/tty.jsonl";
    for (const QString& file : files) command += " '" + file + "'";
    QProcess terminal;
    terminal.start("script", {"-qefc", command, "/dev/null"});
    ASSERT_TRUE(terminal.waitForFinished(120000));
    const QByteArray shown = terminal.readAllStandardOutput();
    EXPECT_TRUE(shown.contains("] 3/3 files")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("\r")) << shown.toStdString();
    EXPECT_EQ(readAll(dir + "/tty.jsonl"), readAll(dir + "/plain.jsonl"));

    // Under taskset the default number of files at once is the cores the affinity allows.
    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    QStringList two;
    for (int cpu = 0; cpu < CPU_SETSIZE && two.size() < 2; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) two << QString::number(cpu);
    if (two.size() < 2) GTEST_SKIP() << "needs two allowed cores";
    QProcess pinned;
    pinned.start("taskset", {"-c", two.join(','), QStringLiteral(KORVANI_CLI), "analyze", "--help"});
    ASSERT_TRUE(pinned.waitForFinished(60000));
    EXPECT_TRUE(pinned.readAllStandardOutput().contains("(default: the 2 cores this process may use"));
}

// The most threads a run of korvani-cli had at once (its job and section threads).
int mostThreads(const QStringList& command) {
    QProcess process;
    process.start(command.front(), command.mid(1));
    process.waitForStarted();
    const QString tasks = QStringLiteral("/proc/%1/task").arg(process.processId());
    int most = 0;
    while (!process.waitForFinished(5)) most = std::max(most, static_cast<int>(QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size()));
    return most;
}

// A single file keeps every allowed core for its sections (the files at once share them
// only when there are several), and taskset narrows them.
TEST(CliBatch, OneFileSpreadsItsSectionsOverTheAllowedCores) {
    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    if (CPU_COUNT(&allowed) < 8) GTEST_SKIP() << "needs eight allowed cores";
    // 100 s: seven tonal sections, more than two cores' worth.
    const QString track = fixtures::tone("cli-batch-long.wav", 100, 22050, 1);
    QStringList two;
    for (int cpu = 0; cpu < CPU_SETSIZE && two.size() < 2; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) two << QString::number(cpu);
    // The main thread, the analysis and cross-check jobs, and the sections.
    EXPECT_LE(mostThreads({"taskset", "-c", two.join(','), KORVANI_CLI, "analyze", track}), 6);
    EXPECT_GE(mostThreads({KORVANI_CLI, "analyze", track}), 8);
}

}  // namespace
}  // namespace korvani
