// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "core/analysis/analysis_result.h"
#include "core/analysis/tempo_inputs.h"
#include "core/analysis/tonal_stage.h"

namespace korvani {

// The analysis job's record from its two stages. When no beat-tracker section gave a
// valid tempo, the tempo fields are 0/false/empty and the ones that are only meaningful
// with a tempo (rawBpm, halfBpmJustified, tempoGridEvidence, tempoSections, percivalBpm,
// percivalRaw, tempoDifference) stay absent. The merge fields stay absent: the cross-check
// adds them (merge.h).
AnalysisResult composeAnalysisResult(const TempoStageOutcome& tempo, const TonalStageFields& tonal);

}  // namespace korvani
