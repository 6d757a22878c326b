// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-FileCopyrightText: 2006-2021 Music Technology Group, Universitat Pompeu Fabra
// SPDX-License-Identifier: AGPL-3.0-or-later
//
// Follows Essentia's SpectralPeaks (src/algorithms/spectral/spectralpeaks.cpp, AGPL-3.0) so
// that its results match; like it, a frequency-scaled peak detection.
#pragma once

#include "dsp/spectral/peak_detection.h"
#include "dsp/spectral/spectrum.h"

#include <span>
#include <vector>

namespace korvani::dsp {

enum class PeakOrder { Frequency, Magnitude };

// The reference's defaults.
struct SpectralPeaksParams {
    double sampleRate = 44100;      // > 0
    int maxPeaks = 100;             // >= 1
    double maxFrequency = 5000;     // Hz, above minFrequency
    double minFrequency = 0;        // Hz, >= 0
    double magnitudeThreshold = 0;  // any; a peak must exceed it
    PeakOrder orderBy = PeakOrder::Frequency;
};

struct Peaks {
    std::vector<float> frequencies;
    std::vector<float> magnitudes;
    std::vector<DetectedPeak> detected;  // kept between frames so none allocates
};

// Local maxima of a magnitude spectrum with parabolic interpolation over the three bins
// around each maximum (Smith & Serra, "PARSHL: an analysis/synthesis program for
// non-harmonic sounds based on a sinusoidal representation", 1987). Plateaus give their
// middle. Works on the linear spectrum in single precision, like the reference, so the same
// bins win the same ties. Throws std::invalid_argument for parameters outside their ranges
// and, from compute(), for a spectrum of fewer than two bins.
class SpectralPeaks {
public:
    explicit SpectralPeaks(const SpectralPeaksParams& params);

    void compute(std::span<const float> spectrum, Peaks& peaks) const;
    // The same, working out only the bins the search reaches.
    void compute(MagnitudeSpectrum& spectrum, Peaks& peaks) const;

private:
    PeakDetection detection_;
};

}  // namespace korvani::dsp
