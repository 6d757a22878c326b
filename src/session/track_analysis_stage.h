// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "session/analysis_stage.h"
#include "jobs/analysis/analysis_job.h"
#include "jobs/keycheck/analyze_key_finder.h"

#include <QObject>

#include <memory>

namespace korvani {

class ReplyLink;

struct TrackAnalysisOptions {
    AnalysisOptions analysis = {};        // time limit and body of the analysis job
    KeyFinderOptions keyFinder = {};      // time limit and job of the key cross-check
    JobLauncher launchPreparation = {};   // where fold-down and resampling run (a job thread)
};

// The analysis stage of a decoded track: a silent track is refused at once; otherwise the
// audio is folded to mono and resampled to 44100 Hz off the interface thread, then the
// analysis job and the key cross-check run side by side, their progress mapped onto the
// track (analysis 0..82 %, cross-check 82..95 %), and their answers merged. A failing or
// slow cross-check never fails the stage; a failing analysis fails it at once (the
// cross-check is then ended).
class TrackAnalysisStage final : public QObject, public AnalysisStage {
    Q_OBJECT
public:
    explicit TrackAnalysisStage(TrackAnalysisOptions options = {});
    ~TrackAnalysisStage() override;

    void start(const AnalysisRequest& request, Callbacks callbacks) override;

private:
    struct Run;
    void prepared(const std::shared_ptr<Run>& run, Result<std::vector<float>> mono44100);
    void analysisFinished(const std::shared_ptr<Run>& run, Result<AnalysisResult> result);
    void keyCheckFinished(const std::shared_ptr<Run>& run, Result<QString> key);
    void finish(const std::shared_ptr<Run>& run, AnalysisOutcome outcome);

    TrackAnalysisOptions options_;
    std::shared_ptr<ReplyLink> link_;
    std::shared_ptr<Run> run_;  // the track being analysed; callbacks of older runs find it gone
};

}  // namespace korvani
