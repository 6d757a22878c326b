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
#include <cmath>
#include <stdexcept>

namespace korvani::dsp {
namespace {

const PeakDetectionParams& checked(const PeakDetectionParams& params) {
    if (!(params.range > 0)) throw std::invalid_argument("peak detection: the range must be positive");
    if (params.maxPeaks < 1) throw std::invalid_argument("peak detection: at least one peak must be allowed");
    if (!(params.minPosition >= 0) || !(params.minPosition < params.maxPosition))
        throw std::invalid_argument("peak detection: the search needs 0 <= lowest position < highest position");
    return params;
}

// Searches `a`, the lowest values of an array of `fullSize` values (positions are scaled to
// the whole array), and tells whether the search ended at a peak above maxPosition. When it
// does, it read nothing past that peak's right neighbour, and the peaks are those of the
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

    while (true) {
        const int from = i;
        while (i + 1 < size - 1 && at(i) >= at(i + 1)) ++i;  // descending
        while (i + 1 < size - 1 && at(i) < at(i + 1)) ++i;   // climbing
        int j = i;
        while (j + 1 < size - 1 && at(j) == at(j + 1)) ++j;  // plateau

        if (j + 1 < size - 1 && at(j + 1) < at(j) && at(j) > threshold) {
            float bin = 0;
            float value = 0;
            if (j != i) {
                bin = params.interpolate ? static_cast<float>((i + j) * 0.5) : static_cast<float>(i);
                value = at(i);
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

        // A NaN compares false both ways, so neither walk moves past it: step over it, or
        // the search would never end. Ordered values always move at least one place.
        i = j == from && j + 1 < size - 1 ? j + 1 : j;
        if (i + 1 >= size - 1) {
            // The value before the last has no right neighbour to climb past; at index 0 (two
            // values) it has no left one either and was handled above.
            if (i > 0 && i == size - 2 && at(i - 1) < at(i) && at(i + 1) < at(i) && at(i) > threshold) {
                float bin = static_cast<float>(i);
                float value = at(i);
                if (params.interpolate) refined(i, bin, value);
                peaks.push_back({bin * scale, value});
            }
            break;
        }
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
    // The bin of maxPosition, rounded up, and a margin for the descent after it: square roots
    // are cheap, and a search that runs past the margin needs more.
    const std::size_t margin = std::max<std::size_t>(64, size / 4);
    const double lastBin = std::ceil(params_.maxPosition / params_.range * static_cast<double>(size - 1));
    const std::size_t wanted = lastBin + static_cast<double>(margin) < static_cast<double>(size)
                                   ? static_cast<std::size_t>(lastBin) + margin
                                   : size;
    if (detectPeaks(params_, values.first(wanted), size, peaks) || wanted == size) return;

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
