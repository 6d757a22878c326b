// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-FileCopyrightText: 2006-2021 Music Technology Group, Universitat Pompeu Fabra
// SPDX-License-Identifier: AGPL-3.0-or-later
//
// Follows the "beat_emphasis" method of Essentia's OnsetDetectionGlobal
// (src/algorithms/rhythm/onsetdetectionglobal.cpp, AGPL-3.0) step by step so that its results
// match, including its quirks (noted where they occur).
#pragma once

#include <span>
#include <vector>

namespace korvani::dsp {

// Beat emphasis (Davies, Plumbley & Eck 2009, "Towards a musical beat emphasis function"):
// complex spectral difference per bin, grouped into 40 ERB
// bands, each band normalised to unit deviation and thresholded; the bands whose
// autocorrelation shows the strongest periodicity (through a 4-element comb and a Rayleigh
// tempo preference) are weighted and summed into one detection function.
struct BeatEmphasisParams {
    double sampleRate = 44100;  // > 0
    int frameSize = 2048;       // >= 2
    int hopSize = 512;          // >= 1, at most sampleRate / 4 (the comb needs 4 values a second)
};

// One value per frame (frames from sample 0, the last one zero-padded to the end). Throws
// std::invalid_argument for parameters outside their ranges.
std::vector<float> beatEmphasis(std::span<const float> signal, const BeatEmphasisParams& params = {});

}  // namespace korvani::dsp
