// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace korvani {

// The record of one track's analysis. Field names are the ones the record carries in JSON
// (analysis_result_json.h). A std::optional field is one that may be absent altogether:
// absent is not 0, and the JSON leaves it out. Times are seconds from the first sample of
// the analysed signal (the whole decoded track). Key names are canonical (key_names.h):
// "A Minor", "F# Major", never flats; the empty text means no key.

// One tempo section with a valid beat-tracker tempo.
struct TempoSectionResult {
    double bpm = 0;         // the section's own beat-tracker tempo
    double alignedBpm = 0;  // that tempo moved by octaves towards the winning cluster
    double confidence = 0;  // 0 when the tracker gave none
    bool inlier = false;    // member of the winning cluster
    double start = 0;
    double end = 0;

    friend bool operator==(const TempoSectionResult&, const TempoSectionResult&) = default;
};

// The numbers behind the choice between a whole-number tempo and one ending in .5.
// Errors are median grid errors in seconds, +infinity without usable sections.
struct TempoGridEvidence {
    int sections = 0;         // sections with usable beat ticks
    double integer = 0;       // the better whole-number candidate (a whole number)
    double integerError = 0;
    double half = 0;          // the whole number below the raw tempo plus 0.5
    double halfError = 0;
    int halfSupportingSections = 0;

    friend bool operator==(const TempoGridEvidence&, const TempoGridEvidence&) = default;
};

// The whole-track tempo measurement (fine_tempo.h), kept beside the practical tempo, which
// it never changes. `offer` is the tempo the tempo card offers as one click, present only
// when it differs from the practical tempo by at least 0.5 BPM and the fit is strong.
struct FineTempo {
    double bpm = 0;       // the fitted tempo, two decimals
    double strength = 0;  // phase coherence of the ticks on that grid, 0 to 1
    int beats = 0;        // the ticks the fit used
    std::optional<double> offer;

    friend bool operator==(const FineTempo&, const FineTempo&) = default;
};

// A failed piece of the key or tuning analysis. `profile` is set only when a key detector
// failed.
struct AnalysisIssue {
    double start = 0;
    QString message;
    std::optional<QString> profile;

    friend bool operator==(const AnalysisIssue&, const AnalysisIssue&) = default;
};

// The key votes of a set of detector runs (key_votes.h).
struct KeySummary {
    QString key;           // empty when the evidence is practically absent
    QString keyCandidate;  // best-voted key, even when too weak to become `key`
    double keyAgreement = 0;
    double keyStrength = 0;
    double keyMargin = 0;
    bool keyAmbiguous = true;
    QStringList alternatives;  // at most 3, never `key`

    friend bool operator==(const KeySummary&, const KeySummary&) = default;
};

// The pooled tuning measurements (tuning.h).
struct TuningSummary {
    double tuningFrequency = 0;               // Hz, 0 when nothing was measured
    std::optional<double> tuningSpreadCents;  // none when nothing was measured
    bool tuningVariable = false;

    friend bool operator==(const TuningSummary&, const TuningSummary&) = default;
};

// What an analysed (not skipped) tonal section found on its own.
struct TonalSegmentAnalysis {
    QString keyCandidate;
    double keyAgreement = 0;
    double keyStrength = 0;
    double keyMargin = 0;
    bool keyAmbiguous = true;
    QStringList alternatives;
    int pitchClasses = 0;  // 0 to 12
    double chromaContrast = 0;
    double activeSeconds = 0;  // audible signal in the section
    TuningSummary tuning;

    friend bool operator==(const TonalSegmentAnalysis&, const TonalSegmentAnalysis&) = default;
};

// One tonal section. A skipped section has `reason` ("silent" or "error") and no
// `analysis`; an analysed one has `analysis` and no `reason`.
struct TonalSegment {
    double start = 0;
    double end = 0;
    QString key;  // the section's own key, or empty
    std::optional<QString> reason;
    std::optional<TonalSegmentAnalysis> analysis;

    friend bool operator==(const TonalSegment&, const TonalSegment&) = default;
};

struct AnalysisResult {
    // Tempo. The optional ones are absent when no tempo was found.
    double bpm = 0;  // practical tempo: whole or whole + 0.5; 0 when no tempo was found
    std::optional<double> rawBpm;
    std::optional<bool> halfBpmJustified;
    std::optional<TempoGridEvidence> tempoGridEvidence;
    double tempoConfidence = 0;
    double spread = 0;
    double tempoOverallSpread = 0;
    bool tempoVariable = false;
    bool tempoSectionConsensus = false;
    double tempoSectionAgreement = 0;
    int tempoSectionMatches = 0;
    int tempoSectionCount = 0;
    int tempoOutlierCount = 0;
    std::optional<std::vector<TempoSectionResult>> tempoSections;
    std::optional<double> percivalBpm;  // a whole number; 0 when the second method gave nothing
    std::optional<double> percivalRaw;
    bool tempoConsensus = false;
    std::optional<double> tempoDifference;  // +infinity when the second method gave nothing
    QStringList tempoErrors;
    int segments = 0;
    std::vector<double> ticks;
    std::optional<FineTempo> fineTempo;  // none without enough ticks

    // Key.
    QString key;
    QString keyCandidate;
    double keyAgreement = 0;
    double keyStrength = 0;
    double keyMargin = 0;
    bool keyAmbiguous = true;
    QStringList alternatives;
    bool keyVariable = false;
    std::vector<TonalSegment> tonalSegments;
    std::vector<AnalysisIssue> tonalErrors;
    double tonalCoverageSeconds = 0;

    // Tuning.
    double tuningFrequency = 0;
    std::optional<double> tuningSpreadCents;
    bool tuningVariable = false;
    std::vector<AnalysisIssue> tuningErrors;

    // Set by mergeKeyAnalysis (merge.h); absent in the analysis job's own record.
    std::optional<QString> essentiaKey;
    std::optional<QString> keyFinderKey;
    std::optional<QString> keyFinderStatus;  // "ok", "unknown", "error" or "unavailable"
    std::optional<QString> keyFinderError;
    std::optional<bool> keyConsensus;
    std::optional<bool> keyConflict;

    friend bool operator==(const AnalysisResult&, const AnalysisResult&) = default;
};

}  // namespace korvani
