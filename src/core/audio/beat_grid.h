// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <cstdint>

namespace korvani {

// The beat grid every listening aid shares: beat k of a track lies at
// start + k × (rate × 60 ÷ bpm) frames, k counted from Sample 0 (negative before it), and
// a beat whose k is a multiple of 4 starts a bar.

// A tempo the grid, the loop and the metronome accept: 20 to 400 BPM (NaN is not).
bool gridTempoValid(double bpm);

// Beat period in frames (fractional) at `rate`.
double beatPeriodFrames(double rate, double bpm);

// Beat period in seconds.
double beatPeriodSeconds(double bpm);

// Whether beat k starts a bar; the remainder is the mathematical one, so -4 does too.
bool isBarBeat(std::int64_t k);

}  // namespace korvani
