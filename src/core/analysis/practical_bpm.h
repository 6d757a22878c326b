// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "core/analysis/analysis_result.h"
#include "core/analysis/tempo_inputs.h"

#include <optional>
#include <vector>

namespace korvani {

// How far beat ticks (ascending, seconds) lie from a regular grid of `bpm`, in seconds:
// the median distance of the ticks from the grid after removing the median phase. The
// grid is free to start anywhere. +infinity for no ticks or a tempo that is not finite and
// positive (no grid to measure against).
double gridError(const std::vector<double>& ticks, double bpm);

struct PracticalBpm {
    double bpm = 0;
    double rawBpm = 0;
    bool halfBpmJustified = false;
    std::optional<TempoGridEvidence> tempoGridEvidence;  // none when raw is not a tempo
};

// The tempo a user can type into a DAW: the whole number whose grid fits the inlier
// sections' ticks best, or the whole number plus 0.5 only when that grid is clearly and
// consistently better (at least 8 ms and 25 % lower error, two thirds of the sections
// agreeing, and within 0.35 BPM of `raw`). Sections need 16 ticks over 8 s to count;
// without them the nearest whole number is taken.
PracticalBpm choosePracticalBpm(double raw, const std::vector<BeatTrackerSection>& sections);

}  // namespace korvani
