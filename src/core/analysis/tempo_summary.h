// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "core/analysis/analysis_result.h"
#include "core/analysis/tempo_inputs.h"

#include <vector>

namespace korvani {

// The beat-tracker sections combined into one tempo. Every valid section seeds a cluster
// of the tempos aligned to its octave; the cluster with most members wins, then the one
// with the higher confidence sum, the smaller spread, the centre nearer the median, the
// earlier seed. Counting members before confidence keeps one odd intro with a confident
// tracker from outvoting three agreeing sections.
struct TempoSectionSummary {
    double bpm = 0;  // the winning cluster's centre, 0 without valid sections
    double tempoConfidence = 0;
    bool tempoSectionConsensus = false;
    double tempoSectionAgreement = 0;
    int tempoSectionMatches = 0;
    int tempoSectionCount = 0;
    int tempoOutlierCount = 0;
    double spread = 0;
    double tempoOverallSpread = 0;
    bool tempoVariable = false;
    std::vector<BeatTrackerSection> inliers;  // the winning cluster, in section order
    std::vector<TempoSectionResult> sectionResults;
};

TempoSectionSummary summarizeTempoSections(const std::vector<BeatTrackerSection>& results);

// The second method against the beat tracker's raw tempo.
struct SecondMethodTempo {
    double percivalBpm = 0;  // percivalRaw rounded, 0 when the second method gave nothing
    double percivalRaw = 0;  // its cluster centre in the octave of rawBpm, or 0
    bool tempoConsensus = false;
    double tempoDifference = 0;  // +infinity when the second method gave nothing
};

SecondMethodTempo secondMethodConsensus(const std::vector<SecondMethodSection>& results, double rawBpm);

}  // namespace korvani
