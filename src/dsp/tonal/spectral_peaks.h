#pragma once

#include "core/base/result.h"

#include <span>
#include <vector>

namespace korvani::dsp {

enum class PeakOrder { Frequency, Magnitude };

// Essentia's defaults.
struct SpectralPeaksParams {
    double sampleRate = 44100;
    int maxPeaks = 100;
    double maxFrequency = 5000;
    double minFrequency = 0;
    double magnitudeThreshold = 0;
    PeakOrder orderBy = PeakOrder::Frequency;
};

struct Peaks {
    std::vector<float> frequencies;
    std::vector<float> magnitudes;
};

// Local maxima of a magnitude spectrum with parabolic interpolation over the three bins
// around each maximum (Smith & Serra, PARSHL, 1987). Plateaus give their middle. Works on
// the linear spectrum as the reference library does, in single precision like it, so the
// same bins win the same ties.
class SpectralPeaks {
public:
    // Fails for maxPeaks below 1, a non-positive rate, or minFrequency not below maxFrequency.
    static Result<SpectralPeaks> create(const SpectralPeaksParams& params);

    // Fails for a spectrum of fewer than two bins.
    Status compute(std::span<const float> spectrum, Peaks& peaks) const;

private:
    explicit SpectralPeaks(const SpectralPeaksParams& params) : params_(params) {}
    SpectralPeaksParams params_;
};

}  // namespace korvani::dsp
