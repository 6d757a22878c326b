// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

// The interface thread's longest stall while twelve files import and analyse with the window
// shown and redrawn: the same watchdog as the responsiveness tests (a 5 ms timer; the CPU time
// the thread spent between two ticks counts as a stall). Target: below 16 ms, one frame at
// 60 Hz. Runs under the offscreen platform unless another is set.

#include "event_loop.h"
#include "fixtures.h"
#include "stall_watchdog.h"

#include "session/session.h"
#include "session/track_analysis_stage.h"
#include "ui/fonts/fonts.h"
#include "ui/window/file_chooser.h"
#include "ui/window/main_window.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

class NoChooser : public korvani::FileChooser {
public:
    void chooseAudioFiles(QWidget*, std::function<void(const QStringList&)>) override {}
};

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
    MainWindow window({session, chooser, nullptr, KeyNotation::Sharp, QStringLiteral("1.1.0")}, QStringLiteral("en"));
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
    return done ? 0 : 1;
}
