// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

// The interface thread's longest stall with the window shown and redrawn: while twelve files
// import and analyse, while those twelve tracks are exported and saved as the session
// archive (the save dialog answered at once, the file written as the shell writes it), and
// while a 20-minute track is dragged out and dropped at once, before its file is written.
// The same watchdog as the responsiveness tests (a 5 ms timer; the CPU time the thread spent
// between two ticks counts as a stall). Target: below 16 ms, one frame at 60 Hz. Runs under
// the offscreen platform unless another is set.

#include "event_loop.h"
#include "fixtures.h"
#include "stall_watchdog.h"

#include "session_harness.h"

#include "jobs/runtime/job.h"
#include "session/preferences.h"
#include "session/session.h"
#include "session/track_analysis_stage.h"
#include "shell/drag_export.h"
#include "shell/export_commands.h"
#include "shell/file_writer.h"
#include "shell/native_command_table.h"
#include "shell/pending_export_path.h"
#include "ui/fonts/fonts.h"
#include "ui/model/export_flow.h"
#include "ui/model/save_flow.h"
#include "ui/window/export_drag.h"
#include "ui/window/file_chooser.h"
#include "ui/window/main_window.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <future>

#include <cstdio>

namespace {

class NoChooser : public korvani::FileChooser {
public:
    void chooseAudioFiles(QWidget*, std::function<void(const QStringList&)>) override {}
};

// The save dialog answered at once with one file.
class AnsweringDialog : public korvani::SaveDialog {
public:
    explicit AnsweringDialog(QString path) : path_(std::move(path)) {}
    std::optional<QUrl> ask(const korvani::SaveDialogOptions&) override { return QUrl::fromLocalFile(path_); }

private:
    QString path_;
};

void report(const char* what, const korvani::testing::StallWatchdog& watchdog) {
    std::printf("%s: interface thread, longest stall %.2f ms  (target < 16 ms: %s); longest wall-clock gap %lld ms "
                "over %d ticks\n",
                what, watchdog.worstCpuGapMs(), watchdog.worstCpuGapMs() < 16.0 ? "met" : "MISSED",
                static_cast<long long>(watchdog.worstWallGapMs()), watchdog.ticks());
}

}  // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    using namespace korvani;
    fonts::loadFonts();

    // Twelve tracks of 20 to 42 s at the common rates, mono and stereo.
    QStringList paths;
    const int rates[] = {44100, 48000, 22050, 96000};
    for (int i = 0; i < 12; ++i) {
        const QString name = QStringLiteral("stall-%1.flac").arg(i);
        paths << fixtures::tone(name, 20.0 + 2 * i, rates[i % 4], 1 + i % 2, {QStringLiteral("-c:a"), QStringLiteral("flac")});
        if (paths.last().isEmpty()) {
            std::fprintf(stderr, "could not make %s\n", qPrintable(name));
            return 1;
        }
    }

    Session session(std::make_unique<TrackAnalysisStage>());
    NoChooser chooser;
    const QString archive = fixtures::scratchDir() + QStringLiteral("/stall-session.zip");
    AnsweringDialog dialog(archive);
    PendingExportPath pending;
    NativeCommandTable commands;
    addExportCommands(commands, pending, dialog);
    SaveFlow save(commands);
    MemoryPreferences preferences;
    ExportFlow flow(session, save, preferences);
    MainWindow window({session, chooser, &flow, KeyNotation::Sharp, QStringLiteral("1.1.0")}, QStringLiteral("en"));
    window.show();
    testing::waitUntil([] { return false; }, 200);

    QString worstDuring;
    testing::StallWatchdog watchdog([&](bool longestSoFar) {
        if (!longestSoFar) return;
        int analysing = 0, ready = 0;
        for (const Track& t : session.tracks()) {
            analysing += t.status == TrackStatus::Analyzing;
            ready += t.status == TrackStatus::Ready;
        }
        worstDuring = QStringLiteral("%1 ready, %2 analysing").arg(ready).arg(analysing);
    });
    QElapsedTimer clock;
    clock.start();
    watchdog.start();
    window.addFiles(paths);
    const bool done = testing::waitUntil(
        [&] {
            for (const Track& t : session.tracks())
                if (isBusy(t)) return false;
            return session.tracks().size() == 12;
        },
        900000);
    watchdog.stop();
    int ready = 0;
    for (const Track& t : session.tracks()) ready += t.status == TrackStatus::Ready;
    std::printf("twelve files imported and analysed: %s, %d ready, %.1f s\n", done ? "yes" : "NO", ready,
                clock.elapsed() / 1000.0);
    std::printf("interface thread, longest stall (CPU time between 5 ms ticks): %.2f ms  (target < 16 ms: %s)\n",
                watchdog.worstCpuGapMs(), watchdog.worstCpuGapMs() < 16.0 ? "met" : "MISSED");
    std::printf("  when it ended: %s\n", qPrintable(worstDuring));
    std::printf("longest wall-clock gap between ticks: %lld ms over %d ticks (includes waiting for a core)\n",
                static_cast<long long>(watchdog.worstWallGapMs()), watchdog.ticks());
    if (!done) return 1;

    // Every track exportable (a tone may leave the key open), then the session archive.
    for (const Track& t : std::vector<Track>(session.tracks())) {
        session.select(t.id);
        if (!tempoValid(t.bpm)) session.enterBpm(120);
        if (t.key.isEmpty()) session.chooseKey(QStringLiteral("A Minor"));
    }
    testing::waitUntil([] { return false; }, 200);
    bool saved = false;
    QObject::connect(&save, &SaveFlow::notice, [&saved](const ShownText&) { saved = true; });
    testing::StallWatchdog saving;
    clock.restart();
    saving.start();
    flow.doExport(true);
    testing::waitUntil([&] { return saved && !flow.busy(); }, 600000);
    saving.stop();
    std::printf("\nsession archive of %d tracks exported and saved: %s, %.1f MB, %.1f s\n",
                static_cast<int>(session.tracks().size()), saved ? "yes" : "NO", QFileInfo(archive).size() / 1e6,
                clock.elapsed() / 1000.0);
    report("saving the session archive", saving);
    // The baseline, in this run: the same bytes written on the interface thread, as saving
    // did before, which the thread could not leave until the file was written.
    {
        QFile file(archive);
        const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        QElapsedTimer write;
        write.start();
        const Status written = writeWholeFile(archive + QStringLiteral(".again"), bytes);
        const double blocked = static_cast<double>(write.nsecsElapsed()) / 1e6;
        std::printf("  baseline: the same %.1f MB written on the interface thread: %.2f ms (%s); "
                    "longest stall / baseline = %.3f\n",
                    bytes.size() / 1e6, blocked, written.ok() ? "written" : "FAILED", saving.worstCpuGapMs() / blocked);
        QFile::remove(archive + QStringLiteral(".again"));
    }

    // A 20-minute track dragged out and dropped before its file is written.
    const QString long_ = fixtures::tone(QStringLiteral("stall-20min.flac"), 1200.0, 44100, 1,
                                         {QStringLiteral("-c:a"), QStringLiteral("flac")});
    testing::SessionFixture twenty;
    twenty.add({long_});
    twenty.settle();
    testing::waitUntil([&] { return twenty.session->tracks().front().status == TrackStatus::Analyzing; }, 600000);
    twenty.stage->answer(testing::success(120, QStringLiteral("A Minor")));
    testing::waitUntil([&] { return twenty.session->tracks().front().status == TrackStatus::Ready; }, 60000);
    SaveFlow twentySave(commands);
    ExportFlow twentyFlow(*twenty.session, twentySave, preferences);
    std::optional<ExportRequest> request = twentyFlow.beginDragExport(twenty.session->tracks().front());
    if (!request) {
        std::printf("the 20-minute track cannot be dragged\n");
        return 1;
    }
    const QString folder = fixtures::scratchDir() + QStringLiteral("/stall-drag");
    QDir().mkpath(folder);
    testing::StallWatchdog dragging;
    clock.restart();
    dragging.start();
    auto promise = std::make_shared<std::promise<Result<QString>>>();
    std::shared_future<Result<QString>> file = promise->get_future().share();
    (void)startJob([promise, folder, request = std::move(*request)](std::stop_token) {
        promise->set_value(writeDragExport(folder, request));
    });
    ExportDragData data(file);
    const QList<QUrl> urls = data.urls();  // the drop, at once
    dragging.stop();
    twentyFlow.endDragExport();
    const qint64 bytes = urls.isEmpty() ? 0 : QFileInfo(urls.front().toLocalFile()).size();
    std::printf("\n20-minute track dragged and dropped at once: %s, %.1f MB, %.1f s\n", urls.isEmpty() ? "NO" : "yes",
                bytes / 1e6, clock.elapsed() / 1000.0);
    report("the drop waiting for the dragged file", dragging);
    // The baseline: a drop that waited on the interface thread stalled it from the drag's
    // start until the file was written.
    std::printf("  baseline: the drop blocking until the file was written: %.0f ms; longest stall / baseline = %.4f\n",
                static_cast<double>(clock.elapsed()), dragging.worstCpuGapMs() / std::max<double>(1, clock.elapsed()));
    return saved && !urls.isEmpty() ? 0 : 1;
}
