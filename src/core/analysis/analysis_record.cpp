// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "core/analysis/analysis_record.h"

#include "core/analysis/fine_tempo.h"
#include "core/analysis/practical_bpm.h"
#include "core/analysis/tempo_summary.h"
#include "core/audio/beat_grid.h"

#include <algorithm>
#include <cmath>

namespace korvani {
namespace {

bool finite(std::initializer_list<double> values) {
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// Measurements of a signal no music makes (a lone click, samples near the largest float)
// can come out as a tempo of thousands of BPM, or as no number at all. Such a tempo is no
// result: the record then says that no tempo was found.
bool isTempoResult(const PracticalBpm& practical, const TempoSectionSummary& summary) {
    return gridTempoValid(practical.bpm) &&
           finite({summary.bpm, summary.tempoConfidence, summary.spread, summary.tempoOverallSpread,
                   summary.tempoSectionAgreement});
}

void applyKeys(const KeySummary& keys, AnalysisResult& record) {
    record.key = keys.key;
    record.keyCandidate = keys.keyCandidate;
    record.keyAgreement = keys.keyAgreement;
    record.keyStrength = keys.keyStrength;
    record.keyMargin = keys.keyMargin;
    record.keyAmbiguous = keys.keyAmbiguous;
    record.alternatives = keys.alternatives;
}

void applyTempo(const TempoStageOutcome& tempo, AnalysisResult& record) {
    record.tempoErrors = tempo.tempoErrors;
    record.segments = tempo.segments;
    const TempoSectionSummary summary = summarizeTempoSections(tempo.beatTracker);
    if (summary.tempoSectionCount == 0) return;

    const PracticalBpm practical = choosePracticalBpm(summary.bpm, summary.inliers);
    if (!isTempoResult(practical, summary)) return;
    record.bpm = practical.bpm;
    record.rawBpm = practical.rawBpm;
    record.halfBpmJustified = practical.halfBpmJustified;
    record.tempoGridEvidence = practical.tempoGridEvidence;

    record.tempoConfidence = summary.tempoConfidence;
    record.spread = summary.spread;
    record.tempoOverallSpread = summary.tempoOverallSpread;
    record.tempoVariable = summary.tempoVariable;
    record.tempoSectionConsensus = summary.tempoSectionConsensus;
    record.tempoSectionAgreement = summary.tempoSectionAgreement;
    record.tempoSectionMatches = summary.tempoSectionMatches;
    record.tempoSectionCount = summary.tempoSectionCount;
    record.tempoOutlierCount = summary.tempoOutlierCount;
    record.tempoSections = summary.sectionResults;

    const SecondMethodTempo second = secondMethodConsensus(tempo.secondMethod, summary.bpm);
    record.percivalBpm = second.percivalBpm;
    record.percivalRaw = second.percivalRaw;
    record.tempoConsensus = second.tempoConsensus;
    record.tempoDifference = second.tempoDifference;

    for (const BeatTrackerSection& section : summary.inliers)
        record.ticks.insert(record.ticks.end(), section.ticks.begin(), section.ticks.end());
    std::sort(record.ticks.begin(), record.ticks.end());
    // After the practical tempo and apart from it: it changes none of the fields above.
    record.fineTempo = measureFineTempo(summary.inliers, summary.bpm, record.bpm);
}

void applyTonal(const TonalStageFields& tonal, AnalysisResult& record) {
    // The same for a key or a tuning that is not a number: none was found.
    const KeySummary& keys = tonal.keys;
    if (!finite({keys.keyAgreement, keys.keyStrength, keys.keyMargin})) {
        record.keyAmbiguous = true;
    } else {
        applyKeys(keys, record);
    }
    if (std::isfinite(tonal.tuning.tuningFrequency) && std::isfinite(tonal.tuning.tuningSpreadCents.value_or(0))) {
        record.tuningFrequency = tonal.tuning.tuningFrequency;
        record.tuningSpreadCents = tonal.tuning.tuningSpreadCents;
        record.tuningVariable = tonal.tuning.tuningVariable;
    }
    record.keyVariable = tonal.keyVariable;
    record.tonalSegments = tonal.tonalSegments;
    record.tonalErrors = tonal.tonalErrors;
    record.tonalCoverageSeconds = tonal.tonalCoverageSeconds;
    record.tuningErrors = tonal.tuningErrors;
}

}  // namespace

AnalysisResult composeAnalysisResult(const TempoStageOutcome& tempo, const TonalStageFields& tonal) {
    AnalysisResult record;
    applyTempo(tempo, record);
    applyTonal(tonal, record);
    return record;
}

}  // namespace korvani
