// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "core/analysis/analysis_result.h"
#include "core/analysis/tempo_inputs.h"

#include <optional>
#include <vector>

namespace korvani {

// One period and one phase fitted to the beat ticks of all tempo sections together. The
// practical tempo (practical_bpm.h) judges whole-number grids section by section, each 30 s
// long, where a one-BPM error moves the grid by a few milliseconds per beat only; a grid
// held across the whole track must stay in phase over minutes, so a tempo one BPM off is
// out by whole beats and the fit tells them apart. The fit is the strongest peak of the
// ticks' phase coherence |Σ exp(2πi·t/P)| ÷ N within ±2.5 BPM of the raw tempo, refined by
// a least-squares line through the ticks numbered on that grid.
//
// None without 32 ticks over 20 s from sections whose own tempo is the raw tempo (an
// octave-aligned section ticks at another rate and is left out).
std::optional<FineTempo> measureFineTempo(const std::vector<BeatTrackerSection>& sections, double rawBpm,
                                          double practicalBpm);

}  // namespace korvani
