#pragma once

#include "core/base/result.h"

#include <span>
#include <vector>

namespace korvani::dsp {

// Essentia's defaults.
struct TuningFrequencyExtractorParams {
    int frameSize = 4096;
    int hopSize = 2048;
    double sampleRate = 44100;
};

// The tuning of a signal frame by frame: frames centred from sample 0 on, a
// Blackman-Harris 62 dB window, the magnitude spectrum, every peak above 1e-5 between
// 40 Hz and 5 kHz, and the running TuningFrequency estimate. One value per frame; the
// last covers the whole signal. An empty signal gives no values.
Result<std::vector<float>> tuningFrequencyExtractor(std::span<const float> signal,
                                                    const TuningFrequencyExtractorParams& params = {});

}  // namespace korvani::dsp
