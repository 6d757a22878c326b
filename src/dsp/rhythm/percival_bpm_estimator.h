#pragma once

#include <span>

namespace korvani::dsp {

// Essentia's PercivalBpmEstimator: G. Percival and G. Tzanetakis, "Streamlined tempo
// estimation based on autocorrelation and cross-correlation with pulses", IEEE/ACM TASLP
// 22(12), 2014. An onset strength signal (log-magnitude flux, low-passed), a generalised
// autocorrelation per window with harmonics enhanced, pulse-train evaluation of its ten
// highest peaks, Gaussian accumulation of the chosen lags, and the authors' octave decider.
struct PercivalParams {
    int frameSize = 1024;
    int frameSizeOss = 2048;
    int hopSize = 128;
    int hopSizeOss = 128;
    int maxBpm = 210;
    int minBpm = 50;
    int sampleRate = 44100;
};

// The tempo in BPM; 0 when the signal is too short for a single estimate (shorter than one
// frame). The reference fails there instead, for want of any estimate.
float percivalBpmEstimator(std::span<const float> signal, const PercivalParams& params = {});

}  // namespace korvani::dsp
