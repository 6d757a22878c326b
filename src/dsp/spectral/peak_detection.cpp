// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-FileCopyrightText: 2006-2021 Music Technology Group, Universitat Pompeu Fabra
// SPDX-License-Identifier: AGPL-3.0-or-later
//
// Follows Essentia's PeakDetection (src/algorithms/standard/peakdetection.cpp, AGPL-3.0) so
// that its results match; without its minimum peak distance, which nothing here uses.
#include "dsp/spectral/peak_detection.h"

#include "dsp/spectral/spectrum.h"
#include "dsp/spectral/vector_math.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace korvani::dsp {
namespace {

const PeakDetectionParams& checked(const PeakDetectionParams& params) {
    if (!(params.range > 0)) throw std::invalid_argument("peak detection: the range must be positive");
    if (params.maxPeaks < 1) throw std::invalid_argument("peak detection: at least one peak must be allowed");
    if (!(params.minPosition >= 0) || !(params.minPosition < params.maxPosition))
        throw std::invalid_argument("peak detection: the search needs 0 <= lowest position < highest position");
    return params;
}

// Places in a block of `count` (at most 64) from `base` where a climb ends: bit b is set
// when a[base + b - 1] < a[base + b] and not a[base + b] < a[base + b + 1]. Reads a[base - 1]
// to a[base + count]. The packed and the scalar compares give the same bits.
constexpr int kClimbBlock = 64;

std::uint64_t climbEnds(const float* a, int base, int count) {
    std::uint64_t bits = 0;
    int b = 0;
#if defined(__SSE2__)
    for (; b + 4 <= count; b += 4) {
        const float* at = a + base + b;
        const __m128 previous = _mm_loadu_ps(at - 1);
        const __m128 current = _mm_loadu_ps(at);
        const __m128 next = _mm_loadu_ps(at + 1);
        const __m128 end = _mm_and_ps(_mm_cmplt_ps(previous, current), _mm_cmpnlt_ps(current, next));
        bits |= static_cast<std::uint64_t>(_mm_movemask_ps(end)) << b;
    }
#endif
    for (; b < count; ++b) {
        const float* at = a + base + b;
        const bool end = at[-1] < at[0] && !(at[0] < at[1]);
        bits |= static_cast<std::uint64_t>(end) << b;
    }
    return bits;
}

// Searches `a`, the lowest values of an array of `fullSize` values (positions are scaled to
// the whole array), and tells whether the search ended at a peak above maxPosition. When it
// does, the peaks depend on nothing past that peak's right neighbour and are those of the
// whole array; a search of a shorter `a` that ends otherwise may differ from the whole
// array's only by peaks at or above the second-to-last value of `a`.
bool detectPeaks(const PeakDetectionParams& params, std::span<const float> a, std::size_t fullSize,
                 std::vector<DetectedPeak>& peaks) {
    const int size = static_cast<int>(a.size());
    if (size < 2) throw std::invalid_argument("peak detection: needs at least two values");
    peaks.clear();
    const float scale = static_cast<float>(params.range) / static_cast<float>(fullSize - 1);
    const float threshold = static_cast<float>(params.threshold);
    const float maxPosition = static_cast<float>(params.maxPosition);
    bool stopped = false;
    auto at = [&](int i) { return a[static_cast<size_t>(i)]; };
    // The vertex of the parabola through a maximum and its neighbours.
    auto refined = [&](int i, float& bin, float& value) {
        const ParabolicPeak p = parabolicPeak(at(i - 1), at(i), at(i + 1));
        bin = static_cast<float>(i) + p.offset;
        value = p.value;
    };

    // Rounded up so that no peak lies below minPosition.
    int i = std::max(0, static_cast<int>(std::ceil(static_cast<float>(params.minPosition) / scale)));
    if (i + 1 < size && at(i) > at(i + 1) && at(i) > threshold) peaks.push_back({static_cast<float>(i) * scale, at(i)});

    // The walk of the reference (down while not rising, up while rising, across a plateau)
    // examines exactly the places where a climb ends: a[k - 1] < a[k] and not a[k] < a[k + 1],
    // for k above the start and at most size - 3 (from size - 2 up only the checks below
    // apply). A NaN is never one: it stops both walks and is stepped over. Those places are
    // found a block at a time with packed compares, and each is then judged as the walk
    // judges it; a plateau never holds another such place, and one is a peak in most
    // frames' spectra, so no unpredictable branch is left in the scan.
    const int lastClimbEnd = size - 3;
    for (int base = i + 1; base <= lastClimbEnd && !stopped; base += kClimbBlock) {
        std::uint64_t ends = climbEnds(a.data(), base, std::min(kClimbBlock, lastClimbEnd - base + 1));
        while (ends != 0) {
            const int k = base + std::countr_zero(ends);
            ends &= ends - 1;
            int j = k;
            while (j + 1 < size - 1 && at(j) == at(j + 1)) ++j;  // plateau
            if (!(j + 1 < size - 1 && at(j + 1) < at(j) && at(j) > threshold)) continue;
            float bin = 0;
            float value = 0;
            if (j != k) {
                bin = params.interpolate ? static_cast<float>((k + j) * 0.5) : static_cast<float>(k);
                value = at(k);
            } else if (params.interpolate) {
                refined(j, bin, value);
            } else {
                bin = static_cast<float>(j);
                value = at(j);
            }
            const float position = bin * scale;
            if (position > maxPosition) {
                stopped = true;
                break;
            }
            peaks.push_back({position, value});
        }
    }
    // The walk always ends on the value before the last (or where it started, above that),
    // which has no right neighbour to climb past; at index 0 (two values) it has no left one
    // either and was handled above.
    const int end = i <= size - 2 ? size - 2 : i;
    if (!stopped && end > 0 && end == size - 2 && at(end - 1) < at(end) && at(end + 1) < at(end) && at(end) > threshold) {
        float bin = static_cast<float>(end);
        float value = at(end);
        if (params.interpolate) refined(end, bin, value);
        peaks.push_back({bin * scale, value});
    }

    const float last = maxPosition / scale;
    if (static_cast<float>(size - 2) < last && last <= static_cast<float>(size - 1) && at(size - 1) > at(size - 2) &&
        at(size - 1) > threshold)
        peaks.push_back({static_cast<float>(size - 1) * scale, at(size - 1)});

    const auto kept = std::min(peaks.size(), static_cast<size_t>(params.maxPeaks));
    if (params.orderByAmplitude) {
        // Higher first; equal amplitudes keep the lower position first. Positions differ, so
        // the order is total and the first `kept` are the same as after a full sort.
        std::partial_sort(peaks.begin(), peaks.begin() + static_cast<long>(kept), peaks.end(),
                          [](const DetectedPeak& x, const DetectedPeak& y) {
                              if (x.amplitude != y.amplitude) return x.amplitude > y.amplitude;
                              return x.position < y.position;
                          });
    }
    peaks.resize(kept);
    return stopped;
}

}  // namespace

PeakDetection::PeakDetection(const PeakDetectionParams& params) : params_(checked(params)) {}

void PeakDetection::compute(std::span<const float> values, std::vector<DetectedPeak>& peaks) const {
    detectPeaks(params_, values, values.size(), peaks);
}

void PeakDetection::compute(MagnitudeSpectrum& values, std::vector<DetectedPeak>& peaks) const {
    const std::size_t size = values.size();
    if (size < 2) throw std::invalid_argument("peak detection: needs at least two values");
    // The bin of maxPosition, rounded up, and a margin for the descent after it. Almost
    // always a peak follows within a few bins; a search that runs past a short margin tries
    // a wide one, and one that runs past that needs more.
    const double lastBin = std::ceil(params_.maxPosition / params_.range * static_cast<double>(size - 1));
    std::size_t wanted = size;
    for (const std::size_t margin : {std::size_t{64}, std::max<std::size_t>(64, size / 4)}) {
        wanted = lastBin + static_cast<double>(margin) < static_cast<double>(size) ? static_cast<std::size_t>(lastBin) + margin
                                                                                   : size;
        if (detectPeaks(params_, values.first(wanted), size, peaks) || wanted == size) return;
    }

    // The search reached the end of the low bins without a peak above maxPosition. When no
    // bin from the second-to-last of them up exceeds the threshold, the whole spectrum's
    // search accepts nothing past them either (a peak needs a value above it, and so do the
    // checks of the two last bins): the peaks found are the answer. Else search everything.
    const auto all = values.first(size);
    const float threshold = static_cast<float>(params_.threshold);
    bool above = false;
    for (std::size_t k = wanted - 2; k < size; ++k) above |= all[k] > threshold;
    if (!above) return;
    detectPeaks(params_, all, size, peaks);
}

}  // namespace korvani::dsp
