// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include "core/base/result.h"
#include "core/analysis/tempo_inputs.h"
#include "dsp/rhythm/rhythm_extractor.h"

#include <QString>

#include <functional>
#include <span>
#include <stop_token>

namespace korvani {

// The two tempo measurements of a section, as narrow steps so the stage's bookkeeping can be
// exercised apart from the signal processing. A step fails by throwing; the stage records
// the exception's text.
struct TempoEstimators {
    // RhythmExtractor2013, "multifeature", tempo 40 to 240 BPM.
    std::function<dsp::Rhythm(std::span<const float> section)> beatTracker;
    // PercivalBpmEstimator (1024 / 2048 / 128 / 128, 40 to 240 BPM).
    std::function<double(std::span<const float> section)> secondMethod;
};

// Our Essentia-faithful implementations with the stage's parameters.
TempoEstimators standardTempoEstimators();

struct TempoStageOptions {
    // Sections are independent and give exactly the single-thread result side by side.
    // 0 spreads them over the usable cores (sectionThreads); a count above 0 is used as is.
    int threads = 0;
    // Raised when the answer is no longer wanted: no further section starts and the stage
    // fails with "stopped".
    std::stop_token stop = {};
    TempoEstimators estimators = standardTempoEstimators();
};

// value, label ("Abschnitt 2/4 analysieren")
using TempoProgress = std::function<void(double value, const QString& label)>;

// The tempo stage over a mono 44100 Hz signal: its tempo sections (tempoSections), both
// estimators on each, their failures collected in tempoErrors in the order they occur.
// Progress is reported on the calling thread before each section, in order, at
// 5 + 25 × i ÷ n. composeAnalysisResult turns the outcome into the record's tempo fields
// (summary, second method, practical tempo, or the no-tempo case). Fails only for unusable
// section parameters ("Invalid tempo section parameters").
Result<TempoStageOutcome> analyzeTempo(std::span<const float> mono44100, const TempoProgress& onProgress,
                                       const TempoStageOptions& options = {});

}  // namespace korvani
