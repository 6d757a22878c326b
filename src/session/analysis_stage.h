// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "core/audio/decoded_audio.h"
#include "core/analysis/analysis_result.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <variant>

namespace korvani {

struct AnalysisRequest {
    QString trackId;
    SharedAudio audio;
    std::int64_t start = 0;  // Sample 0
    bool silent = false;     // no sustained sound found: the stage refuses at once
};

struct AnalysisSuccess {
    double bpm = 0.0;  // two decimals
    QString key;       // sharp spelling
    AnalysisResult result;  // merged with the key cross-check
};

struct AnalysisFailure {
    QString message;  // the failure text the track shows
};

using AnalysisOutcome = std::variant<AnalysisSuccess, AnalysisFailure>;

// Where the import queue hands a decoded track over for tempo and key analysis. The queue
// waits for `finished` before it serves the next track. Both callbacks must be called on
// the interface thread; `finished` exactly once per `start`. The session may discard
// the stage (and with it any running work) at any time.
class AnalysisStage {
public:
    struct Callbacks {
        std::function<void(double progress, const QString& message)> progress;
        std::function<void(AnalysisOutcome outcome)> finished;
    };

    virtual ~AnalysisStage() = default;
    virtual void start(const AnalysisRequest& request, Callbacks callbacks) = 0;
};

}  // namespace korvani
