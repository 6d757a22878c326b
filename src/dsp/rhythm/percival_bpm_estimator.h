// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-FileCopyrightText: 2006-2021 Music Technology Group, Universitat Pompeu Fabra
// SPDX-License-Identifier: AGPL-3.0-or-later
//
// Follows Essentia's PercivalBpmEstimator (src/algorithms/rhythm/percivalbpmestimator.cpp,
// AGPL-3.0) step by step so that its results match; a signal shorter than one frame gives 0
// instead of an error.
#pragma once

#include <span>

namespace korvani::dsp {

// Tempo after G. Percival and G. Tzanetakis, "Streamlined tempo estimation based on autocorrelation and cross-correlation with pulses", IEEE/ACM TASLP
// 22(12), 2014. An onset strength signal (log-magnitude flux, low-passed), a generalised
// autocorrelation per window with harmonics enhanced, pulse-train evaluation of its ten
// highest peaks, Gaussian accumulation of the chosen lags, and the authors' octave decider.
// The analysis's values; the reference's default tempo range is 50 to 210 BPM.
struct PercivalParams {
    int frameSize = 1024;     // >= 2 samples per spectrum frame
    int frameSizeOss = 2048;  // >= 2 onset strength values per autocorrelation window
    int hopSize = 128;        // >= 1
    int hopSizeOss = 128;     // >= 1
    int maxBpm = 240;         // above minBpm
    int minBpm = 40;          // >= 1
    int sampleRate = 44100;   // >= 1
};

// The tempo in BPM; 0 when the signal is too short for a single estimate (shorter than one
// frame), where the reference fails for want of any estimate. Throws std::invalid_argument
// for parameters outside their ranges.
float percivalBpmEstimator(std::span<const float> signal, const PercivalParams& params = {});

}  // namespace korvani::dsp
