// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-FileCopyrightText: 2006-2021 Music Technology Group, Universitat Pompeu Fabra
// SPDX-License-Identifier: AGPL-3.0-or-later
//
// Follows Essentia's AutoCorrelation (src/algorithms/standard/autocorrelation.cpp, AGPL-3.0)
// so that its results match; the inverse transform is a second forward FFT of the even
// power spectrum.
#include "dsp/rhythm/autocorrelation.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace korvani::dsp {
namespace {

int nextPowerOfTwo(int n) {
    int p = 1;
    while (p < n) p <<= 1;
    return p;
}

}  // namespace

AutoCorrelation::AutoCorrelation(const AutoCorrelationParams& params) : params_(params) {
    if (!(params.frequencyDomainCompression > 0))
        throw std::invalid_argument("autocorrelation: the compression exponent must be positive");
}

void AutoCorrelation::prepare(int fftSize) {
    if (fftSize == fftSize_) return;
    fftSize_ = fftSize;
    fft_ = std::make_unique<RealFft>(fftSize);
    padded_.assign(static_cast<size_t>(fftSize), 0.0f);
    spectrum_.resize(static_cast<size_t>(fftSize / 2 + 1));
}

void AutoCorrelation::compute(std::span<const float> signal, std::vector<float>& out) {
    const int size = static_cast<int>(signal.size());
    out.resize(signal.size());
    if (size == 0) return;
    const int n = std::max(2, nextPowerOfTwo(2 * size));
    prepare(n);

    std::copy(signal.begin(), signal.end(), padded_.begin());
    std::fill(padded_.begin() + size, padded_.end(), 0.0f);
    fft_->forward(padded_, spectrum_);

    // The power spectrum is real and even, so its inverse transform equals its forward
    // transform (real part) divided by n: one forward FFT over the mirrored spectrum does it.
    const int half = n / 2;
    const float invN = 1.0f / static_cast<float>(n);
    for (int k = 0; k <= half; ++k) {
        const std::complex<float> x = spectrum_[static_cast<size_t>(k)];
        float v;
        if (params_.generalized) {
            const float re = x.real() * invN;
            const float im = x.imag() * invN;
            v = static_cast<float>(std::pow(std::sqrt(re * re + im * im), params_.frequencyDomainCompression));
        } else {
            v = x.real() * x.real() + x.imag() * x.imag();
        }
        padded_[static_cast<size_t>(k)] = v;
        if (k > 0 && k < half) padded_[static_cast<size_t>(n - k)] = v;
    }
    fft_->forward(padded_, spectrum_);

    const float scale = params_.generalized ? 1.0f : invN;
    for (int i = 0; i < size; ++i) {
        float c = spectrum_[static_cast<size_t>(i)].real() * scale;
        if (params_.unbiased) c /= static_cast<float>(size - i);
        out[static_cast<size_t>(i)] = c;
    }
}

}  // namespace korvani::dsp
