#pragma once

#include <span>
#include <vector>

namespace korvani::dsp {

// Essentia's OnsetDetectionGlobal "infogain" (Hainsworth & Macleod 2003, as used by Zapata,
// Davies & Gómez 2014): the magnitude spectrum between 40 Hz and 5 kHz is histogrammed over
// the five frames before and the five after each frame with triangular weights, and the
// positive information gain from the earlier to the later histogram is the detection value.
struct InformationGainParams {
    double sampleRate = 44100;
    int frameSize = 2048;
    int hopSize = 512;
};

// One value per frame (frames from sample 0, the last one zero-padded to the end).
std::vector<float> informationGain(std::span<const float> signal, const InformationGainParams& params = {});

}  // namespace korvani::dsp
