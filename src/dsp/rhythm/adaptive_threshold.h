// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-FileCopyrightText: 2006-2021 Music Technology Group, Universitat Pompeu Fabra
// SPDX-License-Identifier: AGPL-3.0-or-later
//
// Follows the adaptive threshold of Essentia's TempoTapDegara
// (src/algorithms/rhythm/tempotapdegara.cpp, AGPL-3.0) so that its results match; the moving
// average is computed in place instead of by a separate filter algorithm.
#pragma once

#include <vector>

namespace korvani::dsp {

struct AdaptiveThresholdParams {
    int halfSize = 8;     // >= 0 copies of the first and last value padded at either edge
    int filterSize = 17;  // >= 1 values averaged
};

// Subtracts a moving average from the values and half-wave rectifies the rest, keeping only
// what stands out from its neighbourhood (after M. Davies' beat tracking code). The average
// spans `filterSize` values ending `halfSize` after the current one, so it is centred when
// filterSize is 2 × halfSize + 1. Values before the padded start count as 0. Throws
// std::invalid_argument for parameters outside their ranges.
class AdaptiveThreshold {
public:
    explicit AdaptiveThreshold(const AdaptiveThresholdParams& params);

    void apply(std::vector<float>& values);

private:
    AdaptiveThresholdParams params_;
    std::vector<float> padded_;
};

}  // namespace korvani::dsp
