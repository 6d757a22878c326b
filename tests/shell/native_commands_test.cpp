// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "fake_save_dialog.h"
#include "shell/export_commands.h"
#include "shell/file_writer.h"
#include "shell/is_german.h"
#include "event_loop.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace korvani {
namespace {

using testing::FakeSaveDialog;

using testing::ensureApplication;

// Runs the commands that choose an export path and write bytes to it, and checks their replies,
// the files on disk and the path kept between the two. A test queues an answer in the fake dialog,
// calls choose, which leaves the path in `pending`, and then write, which uses it up. Shell joins
// dialog, path and command table and processes events until a reply comes. The file-size test goes
// without Shell and calls the write function in a child process. Files live under a scratch folder
// that is wiped each time scratch() is called for it.
QString scratch(const QString& name) {
    QDir dir(QStringLiteral(KORVANI_TEST_TMP) + "/shell/" + name);
    dir.removeRecursively();
    dir.mkpath(".");
    return dir.absolutePath();
}

// The marker text keeps a file that cannot be opened apart from one that is empty.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The shell as the interface meets it: the table with both export commands.
struct Shell {
    Shell() {
        ensureApplication();
        addExportCommands(table, pending, dialog);
    }
    // Invokes the command, then processes events in slices of up to 5 ms until the callback has
    // stored a reply. After 30 seconds without one it returns the error "no reply", so a lost
    // reply fails the test instead of hanging it. `reply` has no lock: the loop relies on the
    // callback running on this thread, from within processEvents.
    NativeReply call(NativeCall call) {
        std::optional<NativeReply> reply;
        table.invoke(std::move(call), [&](NativeReply r) { reply = std::move(r); });
        EXPECT_FALSE(reply.has_value()) << "replied before invoke returned";
        QElapsedTimer timer;
        timer.start();
        while (!reply && timer.elapsed() < 30000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return reply.value_or(Error{"no reply"});
    }
    // The language defaults to German, so a test that expects English texts has to pass "en".
    NativeReply choose(const QString& name, const QString& extension, const QString& language = "de") {
        return call(NativeCall::named("choose_export_path",
                                      {{"defaultName", name}, {"extension", extension}, {"language", language}}));
    }
    NativeReply write(const QByteArray& bytes) { return call(NativeCall::raw("write_pending_export", bytes)); }

    // Declared before the table so that they are destroyed after it: the commands registered in
    // the table work on this dialog and this pending path.
    FakeSaveDialog dialog;
    PendingExportPath pending;
    NativeCommandTable table;
};

// Case and surrounding blanks do not count; what is left must be "de" alone or "de" followed by
// "-" or "_". So "  de-AT \t" passes, while "deu" and "de." do not.
TEST(IsGerman, LanguageTexts) {
    const struct {
        const char* text;
        bool german;
    } cases[] = {{"de", true},   {"DE", true},    {"  de-AT \t", true}, {"de_CH", true}, {"dE-x", true},
                 {"", false},    {"   ", false},  {"deu", false},       {"de.", false},  {"en", false},
                 {"d", false},   {"german", false}, {"en-DE", false}};
    for (const auto& c : cases) EXPECT_EQ(isGerman(QString::fromUtf8(c.text)), c.german) << c.text;
    EXPECT_TRUE(isGerman(QString::fromUtf8("\u2003de\u00A0")));  // Unicode blanks are trimmed too
}

TEST(NativeCommandTable, ServesItsCommandsByExactNameAndRefusesOthers) {
    Shell shell;
    EXPECT_EQ(shell.table.names(), QStringList({"choose_export_path", "write_pending_export"}));
    // An unregistered name, a different case, a trailing blank and an empty name: lookup neither
    // trims nor folds case, and the message repeats the name as it was given.
    for (const QString name : {"check_for_updates", "Choose_export_path", "choose_export_path ", ""}) {
        const NativeReply reply = shell.call(NativeCall::named(name, {}));
        ASSERT_FALSE(reply.ok()) << name.toStdString();
        EXPECT_EQ(reply.message(), "Unknown native command: " + name);
    }
    EXPECT_TRUE(shell.dialog.shown.empty());
}

TEST(NativeCommandTable, ArgumentsAreCheckedBeforeTheCommandRuns) {
    Shell shell;
    const QString dir = scratch("arguments");
    shell.dialog.choose(dir + "/kept.wav");
    ASSERT_TRUE(shell.choose("a.wav", "wav").ok());
    // Queued as bait: if a refused call ran the command after all, the pending path would change
    // to never.wav and the last check would notice.
    shell.dialog.choose(dir + "/never.wav");

    const struct {
        const char* what;
        NativeCall call;
        QString message;
    } cases[] = {
        {"missing language", NativeCall::named("choose_export_path", {{"defaultName", "a.wav"}, {"extension", "wav"}}),
         "Command choose_export_path needs the argument language."},
        {"extension not text",
         NativeCall::named("choose_export_path", {{"defaultName", "a.wav"}, {"extension", 3}, {"language", "de"}}),
         "Argument extension of command choose_export_path must be text."},
        {"raw bytes to choose", NativeCall::raw("choose_export_path", "x"),
         "Command choose_export_path takes named arguments."},
        {"named arguments to write", NativeCall::named("write_pending_export", {{"bytes", QByteArray("x")}}),
         "Expected raw export bytes."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const NativeReply reply = shell.call(c.call);
        ASSERT_FALSE(reply.ok());
        EXPECT_EQ(reply.message(), c.message);
    }
    // No dialog was shown for the refused calls, and the earlier choice still waits.
    EXPECT_EQ(shell.dialog.shown.size(), 1u);
    EXPECT_EQ(shell.pending.peek(), std::optional<std::optional<QString>>(dir + "/kept.wav"));
}

TEST(ExportCommands, ChooseThenWriteSavesTheBytesOnceAndTruncates) {
    Shell shell;
    const QString dir = scratch("choose-write");
    const QString target = dir + "/out.zip";
    // Without truncation the 9 new bytes would be followed by 9991 old ones.
    ASSERT_TRUE(writeWholeFile(target, QByteArray(10000, 'o')).ok());  // an older, longer file

    shell.dialog.choose(target);
    const NativeReply chosen = shell.choose("KVN-Session.zip", "ZIP", "en");
    ASSERT_TRUE(chosen.ok());
    // True means a path was chosen; a cancelled dialog also gives an ok reply, but with false.
    EXPECT_EQ(chosen->toBool(), true);
    // The dialog was asked from a background task, not the calling thread.
    ASSERT_EQ(shell.dialog.threads.size(), 1u);
    EXPECT_NE(shell.dialog.threads[0], QThread::currentThread());

    const NativeReply written = shell.write("new bytes");
    ASSERT_TRUE(written.ok()) << written.message().toStdString();
    // A successful write carries no value, so success shows in ok() alone.
    EXPECT_FALSE(written->isValid());
    EXPECT_EQ(readFile(target), "new bytes");

    // The first write took the path, so a second one needs a new choice.
    const NativeReply again = shell.write("other");
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.message(), "No export path selected.");
    EXPECT_EQ(readFile(target), "new bytes");
}

// The bytes are written off the main thread: here into a pipe that only the main thread
// reads, which a write on the main thread would never get past. The next dialog opens in
// the folder saved to last; the first in the documents or home folder, never the
// program's working directory.
TEST(ExportCommands, TheWriteRunsInTheBackgroundAndTheNextDialogOpensWhereTheLastSaved) {
    Shell shell;
    const QString dir = scratch("write-background");
    const QString pipe = dir + "/out.wav";
    // Opening a named pipe for writing blocks until someone opens it for reading, so the writer
    // already depends on this thread at its open.
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    shell.dialog.choose(pipe);
    ASSERT_TRUE(shell.choose("a_C Major_120BPM.wav", "wav").ok());
    ASSERT_EQ(shell.dialog.shown.size(), 1u);
    EXPECT_NE(shell.dialog.shown[0].folder, QDir::currentPath());
    EXPECT_TRUE(QFileInfo(shell.dialog.shown[0].folder).isDir());

    const QByteArray bytes(1 << 20, 'w');  // more than a pipe holds
    std::optional<NativeReply> reply;
    // Invoked directly instead of through Shell::write, which would wait for the reply while the
    // write waits for this thread to read: neither would end.
    shell.table.invoke(NativeCall::raw("write_pending_export", bytes), [&](NativeReply r) { reply = std::move(r); });
    QFile reader(pipe);
    // Blocks in turn until the writer has opened its end. No events are processed from the invoke
    // up to here, so the write must start without them.
    ASSERT_TRUE(reader.open(QIODevice::ReadOnly));
    QByteArray read;
    while (read.size() < bytes.size()) {
        const QByteArray chunk = reader.read(bytes.size());
        // An empty chunk before all bytes are in means the writer closed early or failed; the
        // comparison below then reports it.
        if (chunk.isEmpty()) break;
        read += chunk;
    }
    EXPECT_EQ(read, bytes);
    QElapsedTimer timer;
    // The reply is delivered through the event loop, which has not run since the invoke.
    timer.start();
    while (!reply && timer.elapsed() < 30000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_TRUE(reply.has_value());
    EXPECT_TRUE(reply->ok());

    // Cancelling is enough here, as only the folder offered to the second dialog matters.
    shell.dialog.cancel();
    ASSERT_TRUE(shell.choose("KVN-Session.zip", "zip").ok());
    ASSERT_EQ(shell.dialog.shown.size(), 2u);
    EXPECT_EQ(shell.dialog.shown[1].folder, dir);
}

TEST(ExportCommands, DialogSettingsFollowExtensionAndLanguage) {
    Shell shell;
    const struct {
        const char* name;
        const char* extension;
        const char* language;
        const char* title;
        const char* filter;
        const char* filterExtension;
    } cases[] = {
        {"KVN-Session.zip", "zip", "en", "Save KVN export", "ZIP Archive", "zip"},
        {"KVN-Session.zip", "zip", "de", "KVN-Export speichern", "ZIP-Archiv", "zip"},
        {"Loop_A-Minor_120BPM.WAV", "WAV", "de-AT", "KVN-Export speichern", "WAV Audio", "wav"},
        {"Loop_A-Minor_120BPM.wav", "wav", "fr", "Save KVN export", "WAV Audio", "wav"},
    };
    // The extension is matched without regard to case, so "WAV" gives the filter "wav", but the
    // proposed name keeps its ".WAV". A language that is not German, such as "fr", gets the
    // English texts.
    for (const auto& c : cases) {
        shell.dialog.cancel();
        const NativeReply reply = shell.choose(c.name, c.extension, c.language);
        ASSERT_TRUE(reply.ok());
        EXPECT_FALSE(reply->toBool());
        const SaveDialogOptions& shown = shell.dialog.shown.back();
        EXPECT_EQ(shown.title, c.title);
        EXPECT_EQ(shown.proposedName, c.name);
        EXPECT_EQ(shown.filterName, c.filter);
        EXPECT_EQ(shown.filterExtension, c.filterExtension);
    }
}

// Cancelling clears an earlier choice, whereas a choice that fails with an error keeps it, as the
// next test shows.
TEST(ExportCommands, CancelAfterAChoiceLeavesNothingPending) {
    Shell shell;
    shell.dialog.choose(scratch("cancel") + "/a.wav");
    ASSERT_TRUE(shell.choose("a.wav", "wav").ok());
    shell.dialog.cancel();
    ASSERT_TRUE(shell.choose("a.wav", "wav").ok());
    const NativeReply written = shell.write("x");
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.message(), "No export path selected.");
    EXPECT_FALSE(QFile::exists(scratch("cancel") + "/a.wav"));
}

TEST(ExportCommands, ChooseFailuresSpeakTheCallersLanguageAndKeepTheState) {
    Shell shell;
    const QString kept = scratch("choose-failures") + "/kept.wav";
    shell.dialog.choose(kept);
    ASSERT_TRUE(shell.choose("a.wav", "wav").ok());

    for (const auto& [language, text] : {std::pair{"de", "Nicht unterstützte Export-Dateiendung."},
                                         std::pair{"en", "Unsupported export extension."}}) {
        const NativeReply reply = shell.choose("a.mp3", "mp3", language);
        ASSERT_FALSE(reply.ok());
        EXPECT_EQ(reply.message(), QString::fromUtf8(text));
    }
    EXPECT_EQ(shell.dialog.shown.size(), 1u);  // no dialog for an unsupported extension

    // An answer that names no file in the file system.
    shell.dialog.answers.push_back(QUrl("https://example.invalid/a.wav"));
    const NativeReply remote = shell.choose("a.wav", "wav", "en");
    ASSERT_FALSE(remote.ok());
    EXPECT_EQ(remote.message(), "Not a file system path: https://example.invalid/a.wav");
    // Neither the unsupported extension nor the remote address replaced the path chosen first.
    EXPECT_EQ(shell.pending.peek(), std::optional<std::optional<QString>>(kept));
}

TEST(ExportCommands, ALockLeftByAFailedHolderFailsBothCommandsAndWritesNothing) {
    Shell shell;
    const QString target = scratch("poisoned") + "/a.wav";
    shell.dialog.choose(target);
    ASSERT_TRUE(shell.choose("a.wav", "wav").ok());
    // The exception does not leave update(), which returns false instead; from then on the state
    // counts as failed, and both commands refuse to use it.
    EXPECT_FALSE(shell.pending.update([](std::optional<QString>&) { throw std::runtime_error("failed inside"); }));

    shell.dialog.choose(target);
    const NativeReply chosen = shell.choose("a.wav", "wav", "de");
    ASSERT_FALSE(chosen.ok());
    EXPECT_EQ(chosen.message(), QString::fromUtf8("Exportpfad konnte nicht gesperrt werden."));
    const NativeReply written = shell.write("x");
    ASSERT_FALSE(written.ok());
    // English although the choice was made in German: the write command takes only raw bytes and
    // so has no language to go by.
    EXPECT_EQ(written.message(), "Could not lock export path state.");
    EXPECT_FALSE(QFile::exists(target));
}

// Both targets are accepted when chosen; the trouble shows only once the write opens them.
TEST(ExportCommands, AFailedWriteGivesTheSystemsTextAndConsumesThePath) {
    Shell shell;
    const QString dir = scratch("write-failures");
    QDir(dir).mkpath("folder");
    const struct {
        QString target;
        QString message;
    } cases[] = {
        {dir + "/missing/a.zip", "No such file or directory"},
        {dir + "/folder", "Is a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        shell.dialog.choose(c.target);
        ASSERT_TRUE(shell.choose("a.zip", "zip").ok());
        const NativeReply written = shell.write("bytes");
        ASSERT_FALSE(written.ok());
        EXPECT_EQ(written.message(), c.message);
        // The outer optional is set and the inner one is empty: the state could be read and holds
        // no path. A plain std::nullopt would leave the outer one empty instead. A retry after a
        // failed write therefore needs a new choice.
        EXPECT_EQ(shell.pending.peek(), std::optional<std::optional<QString>>(std::optional<QString>()));
    }
}

// Running as root, permissions do not stop a write; a file-size limit does. The limit is
// set in a child process so the test runner keeps its own.
TEST(ExportCommands, AWriteCutShortByAFileSizeLimitFails) {
    const QString target = scratch("size-limit") + "/big.wav";
    // Carries the child's reply text back to the parent, where the checks run.
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // Only the calling thread survives a fork, so the child calls the write function directly
    // instead of relying on a background task and an event loop.
    if (child == 0) {
        close(pipeEnds[0]);
        // By default this signal ends the process when the limit is hit. Ignored, it lets the
        // write fail with an error whose text can be checked.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        PendingExportPath pending;
        pending.store(target);
        // Of the 100000 bytes, the first 4096 fit under the limit and the rest are refused.
        const NativeReply reply = writePendingExport(pending, QByteArray(100000, 'x'));
        const QByteArray text = reply.ok() ? QByteArray("ok") : reply.message().toUtf8();
        (void)!write(pipeEnds[1], text.constData(), static_cast<size_t>(text.size()));
        // Leaves without returning into GoogleTest, which would go on to run tests in the child,
        // and without flushing output buffers copied from the parent.
        _exit(0);
    }
    // While the parent held this end open, the read loop below would never see the end of the
    // data.
    close(pipeEnds[1]);
    QByteArray text;
    char buffer[256];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
    close(pipeEnds[0]);
    int status = 0;
    // Collects the ended child. Its status is not checked: a child that died early leaves the text
    // empty, and the comparison fails.
    waitpid(child, &status, 0);
    EXPECT_EQ(text, "File too large");
    EXPECT_EQ(QFileInfo(target).size(), 4096);  // a partly written file may remain
}

}  // namespace
}  // namespace korvani
