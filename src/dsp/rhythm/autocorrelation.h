#pragma once

#include "dsp/spectral/fft.h"

#include <complex>
#include <memory>
#include <span>
#include <vector>

namespace korvani::dsp {

// Essentia's AutoCorrelation: through the FFT, zero-padded to the next power of two of twice
// the length, so there is no circular wrap.
struct AutoCorrelationParams {
    // Unbiased divides lag k by (n - k); standard leaves the sums as they are.
    bool unbiased = false;
    // Generalized autocorrelation (Percival & Tzanetakis 2014): the inverse transform of
    // |X / N|^compression, without the 1/N of the inverse transform.
    bool generalized = false;
    double frequencyDomainCompression = 0.5;
};

class AutoCorrelation {
public:
    explicit AutoCorrelation(const AutoCorrelationParams& params) : params_(params) {}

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
