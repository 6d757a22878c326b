// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-FileCopyrightText: 2006-2021 Music Technology Group, Universitat Pompeu Fabra
// SPDX-License-Identifier: AGPL-3.0-or-later
//
// Follows Essentia's PeakDetection (src/algorithms/standard/peakdetection.cpp, AGPL-3.0) so
// that its results match; without its minimum peak distance, which nothing here uses.
#include "dsp/spectral/peak_detection.h"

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

}  // namespace

PeakDetection::PeakDetection(const PeakDetectionParams& params) : params_(checked(params)) {}

void PeakDetection::compute(std::span<const float> a, std::vector<DetectedPeak>& peaks) const {
    const int size = static_cast<int>(a.size());
    if (size < 2) throw std::invalid_argument("peak detection: needs at least two values");
    peaks.clear();
    const float scale = static_cast<float>(params_.range) / static_cast<float>(size - 1);
    const float threshold = static_cast<float>(params_.threshold);
    const float maxPosition = static_cast<float>(params_.maxPosition);
    auto at = [&](int i) { return a[static_cast<size_t>(i)]; };
    // The vertex of the parabola through a maximum and its neighbours.
    auto refined = [&](int i, float& bin, float& value) {
        const ParabolicPeak p = parabolicPeak(at(i - 1), at(i), at(i + 1));
        bin = static_cast<float>(i) + p.offset;
        value = p.value;
    };

    // Rounded up so that no peak lies below minPosition.
    int i = std::max(0, static_cast<int>(std::ceil(static_cast<float>(params_.minPosition) / scale)));
    if (i + 1 < size && at(i) > at(i + 1) && at(i) > threshold) peaks.push_back({static_cast<float>(i) * scale, at(i)});

    while (true) {
        while (i + 1 < size - 1 && at(i) >= at(i + 1)) ++i;  // descending
        while (i + 1 < size - 1 && at(i) < at(i + 1)) ++i;   // climbing
        int j = i;
        while (j + 1 < size - 1 && at(j) == at(j + 1)) ++j;  // plateau

        if (j + 1 < size - 1 && at(j + 1) < at(j) && at(j) > threshold) {
            float bin = 0;
            float value = 0;
            if (j != i) {
                bin = params_.interpolate ? static_cast<float>((i + j) * 0.5) : static_cast<float>(i);
                value = at(i);
            } else if (params_.interpolate) {
                refined(j, bin, value);
            } else {
                bin = static_cast<float>(j);
                value = at(j);
            }
            const float position = bin * scale;
            if (position > maxPosition) break;
            peaks.push_back({position, value});
        }

        i = j;
        if (i + 1 >= size - 1) {
            // The value before the last has no right neighbour to climb past; at index 0 (two
            // values) it has no left one either and was handled above.
            if (i > 0 && i == size - 2 && at(i - 1) < at(i) && at(i + 1) < at(i) && at(i) > threshold) {
                float bin = static_cast<float>(i);
                float value = at(i);
                if (params_.interpolate) refined(i, bin, value);
                peaks.push_back({bin * scale, value});
            }
            break;
        }
    }

    const float last = maxPosition / scale;
    if (static_cast<float>(size - 2) < last && last <= static_cast<float>(size - 1) && at(size - 1) > at(size - 2) &&
        at(size - 1) > threshold)
        peaks.push_back({static_cast<float>(size - 1) * scale, at(size - 1)});

    if (params_.orderByAmplitude) {
        // Higher first; equal amplitudes keep the lower position first.
        std::sort(peaks.begin(), peaks.end(), [](const DetectedPeak& x, const DetectedPeak& y) {
            if (x.amplitude != y.amplitude) return x.amplitude > y.amplitude;
            return x.position < y.position;
        });
    }
    if (peaks.size() > static_cast<size_t>(params_.maxPeaks)) peaks.resize(static_cast<size_t>(params_.maxPeaks));
}

}  // namespace korvani::dsp
