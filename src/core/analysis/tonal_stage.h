// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "core/analysis/analysis_result.h"
#include "core/analysis/key_scores.h"
#include "core/analysis/key_votes.h"
#include "core/analysis/tuning.h"

#include <optional>
#include <vector>

namespace korvani {

// What the analysis job measured on one tonal section (tonal_sections.h, 15 s), in time
// order. Times are seconds from the start of the signal. The job, per section:
//   1. silent section (isAudible false over the whole section): kind Silent, nothing else;
//   2. tuning: for each audible 5-second window, consistentTuning(finalTuning(narrow run),
//      finalTuning(wide run)); non-zero results go to `tuningMeasurements` weighted by the
//      window's activeDuration, failures to `tuningIssues` {window start, message};
//   3. referencePitch(summarizeTuning(tuningMeasurements)) is the reference for the chroma
//      and the key detectors;
//   4. chroma: on failure kind ChromaFailed with `chromaError`; no frames leaves `chroma`
//      empty;
//   5. when warrantsKeyDetection(tonalContent(chroma)), one key run per profile "bgate",
//      "krumhansl", "temperley": estimates with weight = `activeSeconds`, failures to
//      `keyIssues` {section start, message, profile}.
struct TonalSectionOutcome {
    enum class Kind { Silent, ChromaFailed, Analysed };

    Kind kind = Kind::Analysed;
    double start = 0;
    double end = 0;
    double activeSeconds = 0;
    std::vector<TuningMeasurement> tuningMeasurements;
    std::vector<AnalysisIssue> tuningIssues;
    QString chromaError;
    std::optional<Chroma> chroma;
    std::vector<KeyEstimate> estimates;
    std::vector<AnalysisIssue> keyIssues;
};

// The key and tuning fields of the record.
struct TonalStageFields {
    KeySummary keys;  // its alternatives extended by the chroma profile scores
    bool keyVariable = false;
    std::vector<TonalSegment> tonalSegments;
    std::vector<AnalysisIssue> tonalErrors;
    TuningSummary tuning;
    std::vector<AnalysisIssue> tuningErrors;
    double tonalCoverageSeconds = 0;
};

// All sections vote together for the track's key, weighted by audible seconds. Tuning
// readings are pooled only from sections that look tonal (a key, or one to three strong
// pitch classes), so noise and dense chords don't pull the tuning.
TonalStageFields composeTonalStage(const std::vector<TonalSectionOutcome>& sections, double coverageSeconds);

}  // namespace korvani
