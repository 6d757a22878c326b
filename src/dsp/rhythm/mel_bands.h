#pragma once

#include <span>
#include <vector>

namespace korvani::dsp {

// Essentia's MelBands with its defaults (HTK mel formula, triangles weighted on the mel
// scale, each normalised to unit sum, summing power), after Ganchev et al. 2005 (MFCC FB-40).
struct MelBandsParams {
    int inputSize = 1025;
    int numberBands = 24;
    double sampleRate = 44100;
    double lowFrequencyBound = 0;
    double highFrequencyBound = 22050;
};

class MelBands {
public:
    explicit MelBands(const MelBandsParams& params);

    // `spectrum` holds inputSize magnitudes; writes numberBands energies.
    void compute(std::span<const float> spectrum, std::vector<float>& bands) const;

private:
    struct Band {
        int first = 0;
        std::vector<float> weights;
    };
    std::vector<Band> bands_;
};

}  // namespace korvani::dsp
