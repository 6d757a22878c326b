// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "core/base/result.h"
#include "core/analysis/sample_range.h"

#include <cstdint>
#include <vector>

namespace korvani {

// The windows the beat tracker and the second method look at. Tracks under 40 s are one
// piece; up to 120 s they are cut into back-to-back pieces of 20 to 30 s; longer tracks get
// `maxSections` windows of `maxSeconds`, the first at the start, the last at the end and the
// rest evenly spaced between, so intro, middle and ending are all heard. Fails with
// "Invalid tempo section parameters" for a negative length, a non-positive rate or
// maxSeconds, or maxSections below 1.
Result<std::vector<SampleRange>> tempoSections(std::int64_t length, double rate, int maxSections = 4,
                                               double maxSeconds = 30);

// `candidate` doubled while below 0.67 × target, then halved while above 1.5 × target.
// The lower bound is 0.67 rather than two thirds so a tempo at exactly 2/3 of the target
// is doubled. A candidate or target that is not finite and positive is returned unchanged
// (there is no octave to move it to).
double alignTempo(double candidate, double target);

// Mean of the elements at ⌊n/2⌋ and ⌊(n−1)/2⌋ of the sorted values; 0 for no values.
double median(std::vector<double> values);

}  // namespace korvani
