#include "dsp/rhythm/adaptive_threshold.h"

#include <algorithm>

namespace korvani::dsp {

void adaptiveThreshold(std::vector<float>& values, int halfSize, int filterSize, std::vector<float>& scratch) {
    if (values.empty()) return;
    const size_t n = values.size();
    const size_t h = static_cast<size_t>(halfSize);
    scratch.resize(n + 2 * h);
    std::fill_n(scratch.begin(), h, values.front());
    std::copy(values.begin(), values.end(), scratch.begin() + static_cast<long>(h));
    std::fill_n(scratch.begin() + static_cast<long>(h + n), h, values.back());

    // Single precision, oldest term first, the order in which the reference's FIR filter
    // (transposed direct form) accumulates: equal sums give equal peaks.
    const float b = static_cast<float>(1.0 / filterSize);
    for (size_t i = 0; i < n; ++i) {
        const long end = static_cast<long>(2 * h + i);
        float acc = 0.0f;
        for (long k = filterSize - 1; k >= 0; --k) {
            const long at = end - k;
            if (at >= 0) acc = b * scratch[static_cast<size_t>(at)] + acc;
        }
        const float v = values[i] - acc;
        values[i] = v < 0 ? 0.0f : v;
    }
}

}  // namespace korvani::dsp
