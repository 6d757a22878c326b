#pragma once

#include <span>
#include <vector>

namespace korvani::dsp {

// Essentia's ERBBands: a gammatone filterbank on the ERB scale, applied in the frequency
// domain (after D. P. W. Ellis, "Gammatone-like spectrograms", 2009). Magnitude weighting.
struct ErbBandsParams {
    int inputSize = 1025;
    int numberBands = 40;
    double sampleRate = 44100;
    double lowFrequencyBound = 50;
    double highFrequencyBound = 22050;
    double width = 1;
};

class ErbBands {
public:
    explicit ErbBands(const ErbBandsParams& params);

    // Weighted sums of `spectrum` (inputSize values) per band.
    void compute(std::span<const float> spectrum, std::vector<float>& bands) const;

    int bandCount() const { return bands_; }

private:
    int bands_;
    int inputSize_;
    // Bin-major (inputSize × bands) so the inner loop runs over bands and vectorises while
    // every band still sums its bins in ascending order.
    std::vector<float> weights_;
};

}  // namespace korvani::dsp
