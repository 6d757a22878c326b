// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "ui/model/save_flow.h"
#include "ui/model/update_request.h"
#include "session_harness.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <deque>
#include <map>

namespace korvani {
namespace {

using korvani::testing::waitUntil;

// Answers native commands from a script per command name and records every call.
class ScriptedCommands : public NativeCommands {
public:
    // Records the call at once but delivers the reply later, so a test can check `calls` right
    // after a request while `done` still waits for the event loop. Replies for one command are
    // used up in the order they were scripted.
    void invoke(NativeCall call, std::function<void(NativeReply)> done) override {
        calls.push_back(call);
        // Indexing the map creates an empty queue for a command nobody scripted. Such a call gets
        // the error "unscripted", so an unexpected command ends in a failure notice or log entry
        // and not in a hang.
        std::deque<NativeReply>& queue = replies[call.command];
        NativeReply reply = queue.empty() ? NativeReply(Error{"unscripted"}) : queue.front();
        if (!queue.empty()) queue.pop_front();
        // Queued, so `done` never runs inside `invoke`. The lambda copies `done` and `reply`
        // because both locals are gone by the time the event loop reaches it.
        QMetaObject::invokeMethod(qApp, [done, reply] { done(reply); }, Qt::QueuedConnection);
    }
    std::map<QString, std::deque<NativeReply>> replies;
    std::vector<NativeCall> calls;
};

// Global because a Qt message handler is a plain function pointer and cannot carry a harness with
// it.
QStringList diagnostics;
// Keeps the text of the diagnostic category only. Messages of other categories are dropped while
// this handler is installed.
void captureDiagnostics(QtMsgType, const QMessageLogContext& context, const QString& message) {
    if (QByteArray(context.category) == "korvani.diagnostic") diagnostics << message;
}

// One harness may live at a time: the constructor empties the shared `diagnostics` and swaps the
// process-wide message handler, and the destructor puts the former one back.
struct SaveHarness {
    SaveHarness() {
        korvani::testing::ensureApplication();
        QObject::connect(&flow, &SaveFlow::notice, [this](const QString& text) { notices << text; });
        diagnostics.clear();
        previous = qInstallMessageHandler(captureDiagnostics);
    }
    ~SaveHarness() { qInstallMessageHandler(previous); }
    // `count` is the total since the harness was made, not the number of new notices, so a second
    // save waits for 2. The wait ends at `count` or after 10 s; the second comparison then fails
    // if more notices than expected have arrived.
    bool settled(qsizetype count) {
        return waitUntil([&] { return notices.size() >= count; }, 10000) && notices.size() == count;
    }
    // Declared before `flow`, which is built from it: members are initialised in this order and
    // destroyed in reverse.
    ScriptedCommands commands;
    SaveFlow flow{commands};
    QStringList notices;
    QtMessageHandler previous = nullptr;
};

TEST(SaveFlow, ChoosesThenWritesAndNamesTheProposedFile) {
    SaveHarness h;
    // One reply per save for both commands: the two `true` values mean a path was chosen, and the
    // empty variants mean the write succeeded.
    h.commands.replies["choose_export_path"] = {QVariant(true), QVariant(true)};
    h.commands.replies["write_pending_export"] = {QVariant(), QVariant()};
    h.flow.saveDownload("Loop_A-Minor_120BPM.WAV", "wav-bytes");
    ASSERT_TRUE(h.settled(1));
    EXPECT_EQ(h.notices[0], "WAV exportiert: Loop_A-Minor_120BPM.WAV");
    ASSERT_EQ(h.commands.calls.size(), 2u);
    const QVariantMap arguments = std::get<QVariantMap>(h.commands.calls[0].payload);
    EXPECT_EQ(h.commands.calls[0].command, "choose_export_path");
    EXPECT_EQ(arguments.value("defaultName"), "Loop_A-Minor_120BPM.WAV");
    // The extension goes out in lower case although the proposed name ends in ".WAV"; the name
    // itself keeps its spelling.
    EXPECT_EQ(arguments.value("extension"), "wav");
    EXPECT_EQ(arguments.value("language"), "de");
    EXPECT_EQ(h.commands.calls[1].command, "write_pending_export");
    EXPECT_EQ(std::get<QByteArray>(h.commands.calls[1].payload), "wav-bytes");

    h.flow.setLanguage("en");
    h.flow.saveDownload("KVN-Session.zip", "zip-bytes");
    ASSERT_TRUE(h.settled(2));
    EXPECT_EQ(h.notices[1], "ZIP exportiert.");
    // The first save made calls 0 and 1, so call 2 is the second save's path request, which
    // carries the language set in between.
    EXPECT_EQ(std::get<QVariantMap>(h.commands.calls[2].payload).value("language"), "en");
    EXPECT_TRUE(diagnostics.isEmpty());
}

TEST(SaveFlow, CancelWritesNothingAndOtherNamesAreNotSaved) {
    SaveHarness h;
    // `false` is a cancelled choice, not an error. The single recorded call below shows that no
    // write followed it.
    h.commands.replies["choose_export_path"] = {QVariant(false)};
    h.flow.saveDownload("KVN-Session.zip", "bytes");
    ASSERT_TRUE(h.settled(1));
    EXPECT_EQ(h.notices[0], "Export abgebrochen.");
    EXPECT_EQ(h.commands.calls.size(), 1u);

    // Only the last part of a name counts: "archive.zip.tmp" and "Loop.wav.mp3" contain a known
    // extension but do not end in one. None of the four may even ask for a path.
    for (const QString name : {"", "take.mp3", "archive.zip.tmp", "Loop.wav.mp3"}) h.flow.saveDownload(name, "bytes");
    // Replies are queued, so a notice caused by one of these names would only appear once events
    // have run.
    QCoreApplication::processEvents();
    EXPECT_EQ(h.commands.calls.size(), 1u);
    EXPECT_EQ(h.notices.size(), 1);
}

TEST(SaveFlow, FailuresAreLoggedAndShownInTheInterfacesLanguage) {
    // The notice is decided by the failure's kind, never by its words: a file system's words
    // stay as they are even when they read like one of our texts.
    const struct {
        const char* language;
        const char* failingCommand;
        FailureKind kind;
        const char* shellText;
        const char* notice;
    } cases[] = {
        {"de", "write_pending_export", FailureKind::NoExportPathSelected, "No export path selected.",
         "Export fehlgeschlagen: Kein Exportpfad ausgewählt."},
        {"de", "write_pending_export", FailureKind::NotRawBytes, "Expected raw export bytes.",
         "Export fehlgeschlagen: Rohe Exportdaten wurden erwartet."},
        {"de", "choose_export_path", FailureKind::ExportPathNotLocked, "Exportpfad konnte nicht gesperrt werden.",
         "Export fehlgeschlagen: Exportpfad konnte nicht gesperrt werden."},
        {"de", "write_pending_export", FailureKind::Verbatim, "No space left on device",
         "Export fehlgeschlagen: No space left on device"},
        {"de", "write_pending_export", FailureKind::Verbatim, "No export path selected.",
         "Export fehlgeschlagen: No export path selected."},
        {"en", "write_pending_export", FailureKind::NoExportPathSelected, "No export path selected.",
         "Export failed: No export path selected."},
        {"en", "choose_export_path", FailureKind::ExportPathNotLocked, "Could not lock export path state.",
         "Export failed: Could not lock export path state."},
        {"en", "choose_export_path", FailureKind::Verbatim, "Unsupported export extension.",
         "Export failed: Unsupported export extension."},
        {"en", "write_pending_export", FailureKind::Verbatim, "Bereit", "Export failed: Bereit"},
        {"en", "write_pending_export", FailureKind::Own, "Die WAV ist zu groß.", "Export failed: The WAV is too large."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shellText);
        const InterfaceLanguageScope language(QString::fromUtf8(c.language));
        SaveHarness h;
        h.flow.setLanguage(c.language);
        // The successful choice is scripted first and the failure after it. When `failingCommand`
        // is the choice itself, the next line replaces this reply; otherwise the choice succeeds
        // and the write fails.
        h.commands.replies["choose_export_path"] = {QVariant(true)};
        h.commands.replies[c.failingCommand] = {Error{QString::fromUtf8(c.shellText), c.kind}};
        h.flow.saveDownload("KVN-Session.zip", "bytes");
        ASSERT_TRUE(h.settled(1));
        EXPECT_EQ(h.notices[0], QString::fromUtf8(c.notice));
        // The log keeps the shell's own words behind an English prefix in both languages, even
        // where the notice is translated. Comparing the whole list also proves that each failure
        // is logged once.
        EXPECT_EQ(diagnostics, QStringList({"Native export failed: " + QString::fromUtf8(c.shellText)}));
    }
}

TEST(SaveFlow, ExportExtensionIsTheLastPartLowerCased) {
    EXPECT_EQ(exportExtension("a.b.ZIP"), "zip");
    EXPECT_EQ(exportExtension("wav"), "wav");  // no full stop: the whole name
}

// The update check is asked for in the window's language and never waited on; its failure is
// only logged, its success says nothing.
TEST(UpdateRequest, AsksInTheLanguageAndOnlyLogsAFailure) {
    SaveHarness h;
    // Replies are taken in request order, so the "de" request fails and the "en" request succeeds.
    h.commands.replies["check_for_update"] = {Error{"Update-Prüfung fehlgeschlagen: server down"}, QVariant()};
    requestUpdateCheck(h.commands, "de");
    requestUpdateCheck(h.commands, "en");
    ASSERT_EQ(h.commands.calls.size(), 2u);
    EXPECT_EQ(std::get<QVariantMap>(h.commands.calls[0].payload), QVariantMap({{"language", "de"}}));
    EXPECT_EQ(std::get<QVariantMap>(h.commands.calls[1].payload), QVariantMap({{"language", "en"}}));
    EXPECT_TRUE(diagnostics.isEmpty());  // nothing before the replies arrive
    ASSERT_TRUE(waitUntil([] { return !diagnostics.isEmpty(); }, 10000));
    // The wait above may end with the first reply. Running the events once more delivers the
    // second too, so a success that logged something would show up in the list.
    QCoreApplication::processEvents();
    EXPECT_EQ(diagnostics, QStringList({QString::fromUtf8("Update check failed: Update-Prüfung fehlgeschlagen: server down")}));
    EXPECT_TRUE(h.notices.isEmpty());
}

}  // namespace
}  // namespace korvani
