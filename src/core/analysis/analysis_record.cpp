// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "core/analysis/analysis_record.h"

#include "core/analysis/fine_tempo.h"
#include "core/analysis/practical_bpm.h"
#include "core/analysis/tempo_summary.h"

#include <algorithm>

namespace korvani {
namespace {

void applyTempo(const TempoStageOutcome& tempo, AnalysisResult& record) {
    record.tempoErrors = tempo.tempoErrors;
    record.segments = tempo.segments;
    const TempoSectionSummary summary = summarizeTempoSections(tempo.beatTracker);
    if (summary.tempoSectionCount == 0) return;

    const PracticalBpm practical = choosePracticalBpm(summary.bpm, summary.inliers);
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
    record.key = tonal.keys.key;
    record.keyCandidate = tonal.keys.keyCandidate;
    record.keyAgreement = tonal.keys.keyAgreement;
    record.keyStrength = tonal.keys.keyStrength;
    record.keyMargin = tonal.keys.keyMargin;
    record.keyAmbiguous = tonal.keys.keyAmbiguous;
    record.alternatives = tonal.keys.alternatives;
    record.keyVariable = tonal.keyVariable;
    record.tonalSegments = tonal.tonalSegments;
    record.tonalErrors = tonal.tonalErrors;
    record.tonalCoverageSeconds = tonal.tonalCoverageSeconds;
    record.tuningFrequency = tonal.tuning.tuningFrequency;
    record.tuningSpreadCents = tonal.tuning.tuningSpreadCents;
    record.tuningVariable = tonal.tuning.tuningVariable;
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
