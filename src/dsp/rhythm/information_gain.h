// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-FileCopyrightText: 2006-2021 Music Technology Group, Universitat Pompeu Fabra
// SPDX-License-Identifier: AGPL-3.0-or-later
//
// Follows the "infogain" method of Essentia's OnsetDetectionGlobal
// (src/algorithms/rhythm/onsetdetectionglobal.cpp, AGPL-3.0) so that its results match; the
// eleven spectra it needs are kept in a ring instead of a shifting buffer.
#pragma once

#include <span>
#include <vector>

namespace korvani::dsp {

// Information gain onset detection (Hainsworth & Macleod 2003, "Onset detection in musical
// audio signals", as used by Zapata, Davies & Gómez 2014): the magnitude spectrum between 40 Hz and 5 kHz is histogrammed over
// the five frames before and the five after each frame with triangular weights, and the
// positive information gain from the earlier to the later histogram is the detection value.
struct InformationGainParams {
    double sampleRate = 44100;  // > 10 kHz, so that the band up to 5 kHz fits
    int frameSize = 2048;       // >= 2
    int hopSize = 512;          // >= 1
};

// One value per frame (frames from sample 0, the last one zero-padded to the end). Throws
// std::invalid_argument for parameters outside their ranges.
std::vector<float> informationGain(std::span<const float> signal, const InformationGainParams& params = {});

}  // namespace korvani::dsp
