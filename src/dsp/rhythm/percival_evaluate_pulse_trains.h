#pragma once

#include <span>
#include <vector>

namespace korvani::dsp {

// Essentia's PercivalEvaluatePulseTrains (Percival & Tzanetakis 2014): cross-correlates a
// window of the onset strength signal with pulse trains (beats, half-time and 3/2 pulses)
// at each candidate lag and every phase, and returns the candidate lag whose best phase is
// strongest and whose phases differ most, or -1 without candidates.
//
// The reference reads pulses beyond the end of the window (for lags above a seventh of it)
// from whatever memory follows; here the signal is taken as 0 there.
int percivalEvaluatePulseTrains(std::span<const float> oss, std::span<const float> candidateLags);

}  // namespace korvani::dsp
