// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-FileCopyrightText: 2006-2021 Music Technology Group, Universitat Pompeu Fabra
// SPDX-License-Identifier: AGPL-3.0-or-later
//
// Follows Essentia's PercivalEvaluatePulseTrains
// (src/algorithms/rhythm/percivalevaluatepulsetrains.cpp, AGPL-3.0) so that its results
// match; pulses past the end of the window read 0 instead of whatever memory follows.
#pragma once

#include <span>
#include <vector>

namespace korvani::dsp {

// Pulse-train evaluation (Percival & Tzanetakis 2014): cross-correlates a
// window of the onset strength signal with pulse trains (beats, half-time and 3/2 pulses)
// at each candidate lag and every phase, and returns the candidate lag whose best phase is
// strongest and whose phases differ most, or -1 without candidates.
//
// The reference reads pulses beyond the end of the window (for lags above a seventh of it)
// from whatever memory follows; here the signal is taken as 0 there.
int percivalEvaluatePulseTrains(std::span<const float> oss, std::span<const float> candidateLags);

}  // namespace korvani::dsp
