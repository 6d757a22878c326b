// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-FileCopyrightText: 2006-2021 Music Technology Group, Universitat Pompeu Fabra
// SPDX-License-Identifier: AGPL-3.0-or-later
//
// Follows Essentia's MelBands with its default options (src/algorithms/spectral/melbands.cpp
// and triangularbands.cpp, AGPL-3.0) so that its results match; the triangles are built
// directly instead of through a general band algorithm.
#pragma once

#include <span>
#include <vector>

namespace korvani::dsp {

struct MelBandsParams {
    int inputSize = 1025;               // >= 2 spectrum bins
    int numberBands = 24;               // >= 1
    double sampleRate = 44100;          // > 0
    double lowFrequencyBound = 0;       // Hz, >= 0
    double highFrequencyBound = 22050;  // Hz, above the low bound, at most sampleRate / 2
};

// Mel band energies (HTK mel formula, triangles weighted on the mel scale, each normalised to
// unit sum, summing power), after Ganchev et al., "Comparative evaluation of various MFCC
// implementations on the speaker verification task", 2005 (MFCC FB-40). Throws
// std::invalid_argument for parameters outside their ranges.
class MelBands {
public:
    explicit MelBands(const MelBandsParams& params);

    // `spectrum` holds inputSize magnitudes (std::invalid_argument otherwise); writes
    // numberBands energies.
    void compute(std::span<const float> spectrum, std::vector<float>& bands) const;

private:
    struct Band {
        int first = 0;
        std::vector<float> weights;
    };
    int inputSize_;
    std::vector<Band> bands_;
};

}  // namespace korvani::dsp
