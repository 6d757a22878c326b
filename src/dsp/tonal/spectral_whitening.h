// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-FileCopyrightText: 2006-2021 Music Technology Group, Universitat Pompeu Fabra
// SPDX-License-Identifier: AGPL-3.0-or-later
//
// Follows Essentia's SpectralWhitening (src/algorithms/spectral/spectralwhitening.cpp,
// AGPL-3.0) step by step so that its results match; the envelope is interpolated in place
// instead of by a break-point function object.
#pragma once

#include "dsp/spectral/spectrum.h"

#include <span>
#include <vector>

namespace korvani::dsp {

// The reference's defaults.
struct SpectralWhiteningParams {
    double maxFrequency = 5000;  // Hz, >= 100 / 1.2 (the envelope needs two points)
    double sampleRate = 44100;   // >= 200 Hz
};

// Flattens spectral peaks against a smoothed spectral envelope (after Röbel & Rodet,
// "Efficient spectral envelope estimation", DAFx 2005): a peak on the envelope keeps full
// weight, one 30 dB or more below it is dropped, and weights fall with frequency. Used
// before the key HPCP so that loud low notes don't drown the rest. Throws
// std::invalid_argument for parameters outside their ranges.
class SpectralWhitening {
public:
    explicit SpectralWhitening(const SpectralWhiteningParams& params);

    // `spectrum` is the linear magnitude spectrum the peaks were found in; writes one
    // linear weight per peak. Throws std::invalid_argument when the peak lists differ in
    // length, or when there are peaks but the spectrum has fewer than two bins or a peak
    // lies outside 0 Hz to the Nyquist frequency.
    void compute(std::span<const float> spectrum, std::span<const float> frequencies,
                   std::span<const float> magnitudes, std::vector<float>& whitened) const;
    // The same over a spectrum whose bins are worked out as the envelope reads them.
    void compute(MagnitudeSpectrum& spectrum, std::span<const float> frequencies, std::span<const float> magnitudes,
                 std::vector<float>& whitened) const;

private:
    // `spectrum` holds at least the bins below envelopeEnd(size) of a spectrum of `size` bins.
    void whiten(const float* spectrum, int size, std::span<const float> frequencies, std::span<const float> magnitudes,
                std::vector<float>& whitened) const;
    // One past the highest bin the envelope reads.
    int envelopeEnd(int size) const;

    float maxFrequency_;
    float spectralRange_;
};

}  // namespace korvani::dsp
