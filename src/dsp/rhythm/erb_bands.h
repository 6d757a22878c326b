// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-FileCopyrightText: 2006-2021 Music Technology Group, Universitat Pompeu Fabra
// SPDX-License-Identifier: AGPL-3.0-or-later
//
// Follows Essentia's ERBBands (src/algorithms/spectral/erbbands.cpp, AGPL-3.0) so that its
// results match; magnitude weighting only, with the weights stored bin-major.
#pragma once

#include <memory>
#include <span>
#include <vector>

namespace korvani::dsp {

struct ErbBandsParams {
    int inputSize = 1025;               // >= 2 spectrum bins
    int numberBands = 40;               // >= 1
    double sampleRate = 44100;          // > 0
    double lowFrequencyBound = 50;      // Hz, >= 0
    double highFrequencyBound = 22050;  // Hz, above the low bound, at most sampleRate / 2
    double width = 1;                   // > 0, filter width in ERBs
};

// A gammatone filterbank on the ERB scale, applied in the frequency domain (after D. P. W.
// Ellis, "Gammatone-like spectrograms", 2009), weighting magnitudes. Throws
// std::invalid_argument for parameters outside their ranges.
class ErbBands {
public:
    explicit ErbBands(const ErbBandsParams& params);

    // Weighted sums of `spectrum` (inputSize values, std::invalid_argument otherwise) per band.
    void compute(std::span<const float> spectrum, std::vector<float>& bands) const;

    int bandCount() const { return bands_; }

private:
    int bands_;
    int inputSize_;
    // Bin-major (inputSize × bands) so the inner loop runs over bands and vectorises while
    // every band still sums its bins in ascending order. Shared by every instance of the same
    // parameters: each tempo section makes its own, and the filter design costs as much as
    // thousands of frames.
    std::shared_ptr<const std::vector<float>> weights_;
};

}  // namespace korvani::dsp
