// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-FileCopyrightText: 2006-2021 Music Technology Group, Universitat Pompeu Fabra
// SPDX-License-Identifier: AGPL-3.0-or-later
//
// Follows Essentia's PeakDetection (src/algorithms/standard/peakdetection.cpp, AGPL-3.0) so
// that its results match; without its minimum peak distance, which nothing here uses.
#pragma once

#include <span>
#include <vector>

namespace korvani::dsp {

// Positions are in units of `range` over the whole array (range / (size − 1) per index).
struct PeakDetectionParams {
    double range = 1;          // > 0
    int maxPeaks = 100;        // >= 1
    double minPosition = 0;    // >= 0
    double maxPosition = 1;    // > minPosition
    double threshold = -1e6;   // any; peaks must exceed it
    bool orderByAmplitude = false;  // otherwise by position
    bool interpolate = true;
};

struct DetectedPeak {
    float position = 0;
    float amplitude = 0;
};

// Local maxima of an array between two positions, refined by a parabola through the three
// values around each (plateaus give their middle), in single precision like the reference so
// equal arrays give equal peaks. Throws std::invalid_argument for parameters outside their
// ranges and, from compute(), for an array of fewer than two values.
class MagnitudeSpectrum;

class PeakDetection {
public:
    explicit PeakDetection(const PeakDetectionParams& params);

    void compute(std::span<const float> values, std::vector<DetectedPeak>& peaks) const;
    // The same over a spectrum whose bins are worked out as the search reads them.
    void compute(MagnitudeSpectrum& values, std::vector<DetectedPeak>& peaks) const;

private:
    PeakDetectionParams params_;
};

}  // namespace korvani::dsp
