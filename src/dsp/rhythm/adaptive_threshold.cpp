// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-FileCopyrightText: 2006-2021 Music Technology Group, Universitat Pompeu Fabra
// SPDX-License-Identifier: AGPL-3.0-or-later
//
// Follows the adaptive threshold of Essentia's TempoTapDegara
// (src/algorithms/rhythm/tempotapdegara.cpp, AGPL-3.0) so that its results match; the moving
// average is computed in place instead of by a separate filter algorithm.
#include "dsp/rhythm/adaptive_threshold.h"

#include <algorithm>
#include <stdexcept>

namespace korvani::dsp {

AdaptiveThreshold::AdaptiveThreshold(const AdaptiveThresholdParams& params) : params_(params) {
    if (params.halfSize < 0) throw std::invalid_argument("adaptive threshold: the padding must not be negative");
    if (params.filterSize < 1) throw std::invalid_argument("adaptive threshold: the average needs at least one value");
}

void AdaptiveThreshold::apply(std::vector<float>& values) {
    if (values.empty()) return;
    const size_t n = values.size();
    const size_t h = static_cast<size_t>(params_.halfSize);
    const int filterSize = params_.filterSize;
    padded_.resize(n + 2 * h);
    std::fill_n(padded_.begin(), h, values.front());
    std::copy(values.begin(), values.end(), padded_.begin() + static_cast<long>(h));
    std::fill_n(padded_.begin() + static_cast<long>(h + n), h, values.back());

    // Single precision, oldest term first, the order in which the reference's FIR filter
    // (transposed direct form) accumulates: equal sums give equal peaks.
    const float b = static_cast<float>(1.0 / filterSize);
    for (size_t i = 0; i < n; ++i) {
        const long end = static_cast<long>(2 * h + i);
        float acc = 0.0f;
        for (long k = filterSize - 1; k >= 0; --k) {
            const long at = end - k;
            if (at >= 0) acc = b * padded_[static_cast<size_t>(at)] + acc;
        }
        const float v = values[i] - acc;
        values[i] = v < 0 ? 0.0f : v;
    }
}

}  // namespace korvani::dsp
