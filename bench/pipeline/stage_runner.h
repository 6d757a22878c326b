// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "session/track_analysis_stage.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <memory>
#include <optional>

namespace korvani::bench {

// The application the stage's jobs post their answers to; created once per process.
inline void ensureApplication() {
    if (QCoreApplication::instance() != nullptr) return;
    static int argc = 1;
    static char name[] = "pipeline_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

// Runs the whole analysis stage on `audio` (fold-down, resampling, analysis job, key
// cross-check, merge) and waits for its outcome. Without `sectionThreads` the stage has the
// options the program gives it; with it, the analysis job spreads its sections over that
// many threads.
inline AnalysisOutcome runStage(const SharedAudio& audio, std::optional<int> sectionThreads = std::nullopt) {
    ensureApplication();
    TrackAnalysisOptions options;
    if (sectionThreads) options.analysis.body = standardAnalysisBody(*sectionThreads);
    TrackAnalysisStage stage(std::move(options));
    std::optional<AnalysisOutcome> outcome;
    QEventLoop loop;
    AnalysisStage::Callbacks callbacks;
    callbacks.progress = [](double, const QString&) {};
    callbacks.finished = [&](AnalysisOutcome o) {
        outcome = std::move(o);
        loop.quit();
    };
    stage.start(AnalysisRequest{QStringLiteral("bench"), audio, 0, false}, std::move(callbacks));
    if (!outcome) loop.exec();
    return std::move(*outcome);
}

}  // namespace korvani::bench
