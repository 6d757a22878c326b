// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-FileCopyrightText: 2006-2021 Music Technology Group, Universitat Pompeu Fabra
// SPDX-License-Identifier: AGPL-3.0-or-later
//
// Follows Essentia's TuningFrequencyExtractor
// (src/algorithms/extractor/tuningfrequencyextractor.cpp, AGPL-3.0) so that its results match.
#pragma once

#include <span>
#include <vector>

namespace korvani::dsp {

// The reference's defaults.
struct TuningFrequencyExtractorParams {
    int frameSize = 4096;       // >= 2
    int hopSize = 2048;         // >= 1
    double sampleRate = 44100;  // > 0
};

// The tuning of a signal frame by frame: frames centred from sample 0 on, a
// Blackman-Harris 62 dB window, the magnitude spectrum, every peak above 1e-5 between
// 40 Hz and 5 kHz, and the running TuningFrequency estimate. One value per frame; the
// last covers the whole signal. An empty signal gives no values. Throws
// std::invalid_argument for parameters outside their ranges.
std::vector<float> tuningFrequencyExtractor(std::span<const float> signal, const TuningFrequencyExtractorParams& params = {});

}  // namespace korvani::dsp
