/*
 * Finds local maxima in a sampled curve by walking it once from left to right: down a slope, up
 * the next one, across any plateau, then a test for a drop. Indices are scaled so that the last
 * sample sits at the configured range. The walk cannot judge the first and last samples, which
 * lack a neighbour, so they get tests of their own. Sorting and the limit on the count come last.
 */
#include "dsp/rhythm/peak_detection.h"

#include <algorithm>
#include <cmath>

namespace korvani::dsp {
namespace {

// Vertex of the parabola through three neighbouring samples. The middle one must exceed both
// others, which keeps the denominator negative. For 1, 3, 2 delta is 0.5 * (-1 / -3) = 0.167 and
// the value 3.042.
void parabola(float left, float middle, float right, int bin, float& value, float& position) {
    const float delta = static_cast<float>(0.5 * ((left - right) / (left - 2 * middle + right)));
    position = static_cast<float>(bin) + delta;
    value = static_cast<float>(middle - 0.25 * (left - right) * delta);
}

}  // namespace

void detectPeaks(std::span<const float> a, const PeakDetectionParams& params, std::vector<DetectedPeak>& peaks) {
    peaks.clear();
    const int size = static_cast<int>(a.size());
    if (size < 2) return;
    const float scale = static_cast<float>(params.range) / static_cast<float>(size - 1);
    const float threshold = static_cast<float>(params.threshold);
    const float maxPosition = static_cast<float>(params.maxPosition);
    auto at = [&](int i) { return a[static_cast<size_t>(i)]; };

    // Rounds up so that the search starts at or after minPosition: with a scale of 1, 2.5 starts
    // at index 3.
    int i = std::max(0, static_cast<int>(std::ceil(static_cast<float>(params.minPosition) / scale)));
    if (i + 1 < size && at(i) > at(i + 1) && at(i) > threshold) peaks.push_back({static_cast<float>(i) * scale, at(i)});

    while (true) {
        while (i + 1 < size - 1 && at(i) >= at(i + 1)) ++i;  // descending
        while (i + 1 < size - 1 && at(i) < at(i + 1)) ++i;   // climbing
        int j = i;
        while (j + 1 < size - 1 && at(j) == at(j + 1)) ++j;  // plateau

        // Getting here with a following sample to test means at least one climbing step was taken,
        // so j - 1 is a valid index. A plateau that leads to a further rise is no peak.
        if (j + 1 < size - 1 && at(j + 1) < at(j) && at(j) > threshold) {
            float bin = 0;
            float value = 0;
            if (j != i) {
                // For 1, 3, 3, 2, 0 the plateau covers indices 1 and 2, giving 1.5 when
                // interpolating and 1 otherwise.
                bin = params.interpolate ? static_cast<float>((i + j) * 0.5) : static_cast<float>(i);
                value = at(i);
            } else if (params.interpolate) {
                parabola(at(j - 1), at(j), at(j + 1), j, value, bin);
            } else {
                bin = static_cast<float>(j);
                value = at(j);
            }
            const float position = bin * scale;
            // Positions only grow along the walk, so no later one can qualify.
            if (position > maxPosition) break;
            peaks.push_back({position, value});
        }

        i = j;
        if (i + 1 >= size - 1) {
            // The one just before the last value.
            if (i == size - 2 && at(i - 1) < at(i) && at(i + 1) < at(i) && at(i) > threshold) {
                float bin = static_cast<float>(i);
                float value = at(i);
                if (params.interpolate) parabola(at(i - 1), at(i), at(i + 1), j, value, bin);
                peaks.push_back({bin * scale, value});
            }
            break;
        }
    }

    // maxPosition as a fractional index. With 11 samples and a scale of 1, 10 admits the final
    // sample and 8 leaves it out.
    const float last = maxPosition / scale;
    if (static_cast<float>(size - 2) < last && last <= static_cast<float>(size - 1) && at(size - 1) > at(size - 2) &&
        at(size - 1) > threshold)
        peaks.push_back({static_cast<float>(size - 1) * scale, at(size - 1)});

    if (params.orderByAmplitude) {
        // Higher first; equal amplitudes keep the lower position first.
        std::sort(peaks.begin(), peaks.end(), [](const DetectedPeak& x, const DetectedPeak& y) {
            if (x.amplitude != y.amplitude) return x.amplitude > y.amplitude;
            return x.position < y.position;
        });
    }
    // Cut after sorting, so this keeps the highest peaks when ordered by amplitude and the
    // leftmost ones otherwise.
    if (peaks.size() > static_cast<size_t>(params.maxPeaks)) peaks.resize(static_cast<size_t>(params.maxPeaks));
}

}  // namespace korvani::dsp
