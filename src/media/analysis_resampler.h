// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "core/base/result.h"

#include <cstdint>
#include <span>
#include <vector>

namespace korvani {

inline constexpr int kAnalysisRate = 44100;

// Length of a signal of `length` samples at `rate` once resampled to 44100 Hz:
// ceil(length / rate * 44100), the division first, in double precision.
std::int64_t analysisLength(std::int64_t length, int rate);

// The mono signal at 44100 Hz (soxr, high quality), exactly analysisLength() samples long:
// the resampler's own output is zero-padded or cut to that. A 44100 Hz signal keeps its
// samples. Fails with the resampler's text.
Result<std::vector<float>> resampleForAnalysis(std::vector<float> mono, int rate);
// The same from samples the caller keeps (a mono track's own channel), without a copy.
Result<std::vector<float>> resampleForAnalysis(std::span<const float> mono, int rate);

}  // namespace korvani
