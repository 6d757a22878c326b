#pragma once

#include "core/base/result.h"

#include <span>
#include <vector>

namespace korvani::dsp {

// Essentia's defaults.
struct SpectralWhiteningParams {
    double maxFrequency = 5000;
    double sampleRate = 44100;
};

// Flattens spectral peaks against a smoothed spectral envelope (after Röbel & Rodet,
// "Efficient spectral envelope estimation", DAFx 2005): a peak on the envelope keeps full
// weight, one 30 dB or more below it is dropped, and weights fall with frequency. Used
// before the key HPCP so that loud low notes don't drown the rest.
class SpectralWhitening {
public:
    explicit SpectralWhitening(const SpectralWhiteningParams& params);

    // `spectrum` is the linear magnitude spectrum the peaks were found in; writes one
    // linear weight per peak. Fails when the peak lists differ in length or the spectrum
    // has fewer than two bins while there are peaks.
    Status compute(std::span<const float> spectrum, std::span<const float> frequencies,
                   std::span<const float> magnitudes, std::vector<float>& whitened) const;

private:
    float maxFrequency_;
    float spectralRange_;
};

}  // namespace korvani::dsp
