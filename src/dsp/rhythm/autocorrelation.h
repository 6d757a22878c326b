// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-FileCopyrightText: 2006-2021 Music Technology Group, Universitat Pompeu Fabra
// SPDX-License-Identifier: AGPL-3.0-or-later
//
// Follows Essentia's AutoCorrelation (src/algorithms/standard/autocorrelation.cpp, AGPL-3.0)
// so that its results match; the inverse transform is a second forward FFT of the even
// power spectrum.
#pragma once

#include "dsp/spectral/fft.h"

#include <complex>
#include <memory>
#include <span>
#include <vector>

namespace korvani::dsp {

struct AutoCorrelationParams {
    // Unbiased divides lag k by (n - k); standard leaves the sums as they are.
    bool unbiased = false;
    // Generalized autocorrelation (Percival & Tzanetakis 2014): the inverse transform of
    // |X / N|^compression, without the 1/N of the inverse transform.
    bool generalized = false;
    double frequencyDomainCompression = 0.5;  // > 0, exponent of the generalized form
};

// Autocorrelation through the FFT, zero-padded to a power of two at least twice the length
// so that no lag wraps around. Throws std::invalid_argument for a compression outside its
// range.
class AutoCorrelation {
public:
    explicit AutoCorrelation(const AutoCorrelationParams& params);

    // Writes signal.size() lags into `out` (lag 0 first).
    void compute(std::span<const float> signal, std::vector<float>& out);

private:
    void prepare(int fftSize);

    AutoCorrelationParams params_;
    int fftSize_ = 0;
    std::unique_ptr<RealFft> fft_;
    std::vector<float> padded_;
    std::vector<std::complex<float>> spectrum_;
};

}  // namespace korvani::dsp
