#pragma once

#include <span>
#include <vector>

namespace korvani::dsp {

// Essentia's OnsetDetectionGlobal "beat_emphasis" (Davies, Plumbley & Eck 2009, "Towards a
// musical beat emphasis function"): complex spectral difference per bin, grouped into 40 ERB
// bands, each band normalised to unit deviation and thresholded; the bands whose
// autocorrelation shows the strongest periodicity (through a 4-element comb and a Rayleigh
// tempo preference) are weighted and summed into one detection function.
struct BeatEmphasisParams {
    double sampleRate = 44100;
    int frameSize = 2048;
    int hopSize = 512;
};

// One value per frame (frames from sample 0, the last one zero-padded to the end).
std::vector<float> beatEmphasis(std::span<const float> signal, const BeatEmphasisParams& params = {});

}  // namespace korvani::dsp
