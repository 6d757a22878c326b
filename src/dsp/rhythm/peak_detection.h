#pragma once

#include <span>
#include <vector>

namespace korvani::dsp {

// Essentia's PeakDetection: local maxima of an array between two positions, refined by a
// parabola through the three values around each (plateaus give their middle), in single
// precision like the reference so equal arrays give equal peaks. Positions are in units of
// `range` over the whole array (range / (size − 1) per index).
struct PeakDetectionParams {
    double range = 1;
    int maxPeaks = 100;
    double minPosition = 0;
    double maxPosition = 1;
    double threshold = -1e6;
    bool orderByAmplitude = false;  // otherwise by position
    bool interpolate = true;
};

struct DetectedPeak {
    float position = 0;
    float amplitude = 0;
};

// `values` must hold at least two elements.
void detectPeaks(std::span<const float> values, const PeakDetectionParams& params, std::vector<DetectedPeak>& peaks);

}  // namespace korvani::dsp
