// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include <cassert>
#include <cmath>
#include <cstddef>
#include <span>

// The hottest element-wise loops (windowing, magnitudes, filter banks) are built twice where
// the toolchain can choose a build at run time: for AVX2 and for the baseline. Packed AVX2
// arithmetic rounds each lane exactly as the scalar and SSE code does, and AVX2 alone brings
// no fused multiply-add that could change a sum, so both builds give the same values.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__ELF__)
#define KORVANI_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define KORVANI_VECTOR_CLONES
#endif

// Small reductions shared by the dsp algorithms. Every sum runs in single precision from the
// first element to the last: the results are compared bit for bit with a reference that
// accumulates that way, so callers must not swap these for double or pairwise sums.
namespace korvani::dsp {

inline float sum(std::span<const float> values) {
    float total = 0.0f;
    for (float v : values) total += v;
    return total;
}

// Empty input gives NaN (0 / 0).
inline float mean(std::span<const float> values) {
    return sum(values) / static_cast<float>(values.size());
}

inline float sumOfSquaredDeviations(std::span<const float> values, float centre) {
    float total = 0.0f;
    for (float v : values) total += (v - centre) * (v - centre);
    return total;
}

// Population variance around `centre` (normally the mean).
inline float variance(std::span<const float> values, float centre) {
    return sumOfSquaredDeviations(values, centre) / static_cast<float>(values.size());
}

// Euclidean length of the values minus `centre`: the denominator of a Pearson correlation.
inline float centredNorm(std::span<const float> values, float centre) {
    return std::sqrt(sumOfSquaredDeviations(values, centre));
}

// Index of the first largest value. `values` must not be empty.
inline std::size_t argmax(std::span<const float> values) {
    assert(!values.empty());
    std::size_t best = 0;
    for (std::size_t i = 1; i < values.size(); ++i)
        if (values[best] < values[i]) best = i;
    return best;
}

// Divides by the largest value; leaves all-zero (or empty) input as it is.
inline void normalizeToMax(std::span<float> values) {
    if (values.empty()) return;
    const float peak = values[argmax(values)];
    if (peak != 0.0f)
        for (float& v : values) v /= peak;
}

// Divides by the sum; leaves input summing to zero as it is.
inline void normalizeToSum(std::span<float> values) {
    const float total = sum(values);
    if (total != 0.0f)
        for (float& v : values) v /= total;
}

// As normalizeToSum, but input holding a negative value is left untouched: the beat
// tracker's reference skips such vectors, and its paths depend on that.
inline void normalizeToSumIfNonNegative(std::span<float> values) {
    float total = 0.0f;
    for (float v : values) {
        if (v < 0.0f) return;
        total += v;
    }
    if (total != 0.0f)
        for (float& v : values) v /= total;
}

// Vertex of the parabola through (-1, left), (0, middle), (1, right): its offset from the
// middle sample and its height, the quadratic peak interpolation of J. O. Smith and X. Serra,
// "PARSHL: an analysis/synthesis program for non-harmonic sounds based on a sinusoidal
// representation", ICMC 1987. The mixed float/double steps are the reference's.
struct ParabolicPeak {
    float offset;
    float value;
};

inline ParabolicPeak parabolicPeak(float left, float middle, float right) {
    const float offset = static_cast<float>(0.5 * ((left - right) / (left - 2 * middle + right)));
    return {offset, static_cast<float>(middle - 0.25 * (left - right) * offset)};
}

}  // namespace korvani::dsp
