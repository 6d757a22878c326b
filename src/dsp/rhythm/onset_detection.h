// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-FileCopyrightText: 2006-2021 Music Technology Group, Universitat Pompeu Fabra
// SPDX-License-Identifier: AGPL-3.0-or-later
//
// Follows Essentia's OnsetDetection (src/algorithms/rhythm/onsetdetection.cpp, AGPL-3.0) so
// that its results match; only the three methods the beat tracker uses, and the complex
// method rotates by unit phasors instead of computing phases.
#pragma once

#include "dsp/rhythm/mel_bands.h"

#include <cmath>
#include <complex>
#include <optional>
#include <span>
#include <vector>

namespace korvani::dsp {

// Onset detection frame by frame, in the methods the multi-feature beat tracker uses:
//   Complex  complex-domain spectral difference (Bello et al. 2004): distance of each bin
//            from the value predicted by the previous two frames' phase and magnitude;
//   Rms      half-rectified rise of the spectrum's RMS (Laroche 2003);
//   MelFlux  half-rectified L1 flux of 40 mel bands below 4 kHz in dB (Ellis 2007).
// The first frame of Rms and MelFlux is 0, as there is nothing to compare it with.
enum class OnsetMethod { Complex, Rms, MelFlux };

struct OnsetDetectionParams {
    OnsetMethod method = OnsetMethod::Complex;
    int bins = 1025;            // >= 2: the FFT size / 2 + 1
    double sampleRate = 44100;  // >= 8000 (MelFlux reads up to 4 kHz)
};

// Throws std::invalid_argument for parameters outside their ranges and, from compute(), for
// spectra of another size than `bins`.
class OnsetDetection {
public:
    explicit OnsetDetection(const OnsetDetectionParams& params);

    // One frame: its complex spectrum and the magnitudes of it.
    float compute(std::span<const std::complex<float>> fft, std::span<const float> magnitudes);

private:
    float complexDomain(std::span<const std::complex<float>> fft, std::span<const float> magnitudes);
    float rms(std::span<const float> magnitudes);
    float melFlux(std::span<const float> magnitudes);

    OnsetMethod method_;
    int bins_;
    bool firstFrame_ = true;
    // Complex: unit phasors of the previous two frames and the previous magnitudes.
    std::vector<std::complex<float>> phasor1_, phasor2_;
    std::vector<float> magnitude1_;
    std::vector<float> distances_;  // per bin, kept between frames
    // Rms
    float previousRms_ = 0;
    // MelFlux
    std::optional<MelBands> mel_;
    std::vector<float> bands_, previousBands_;
};

// e^{i·arg(x)} as the reference computes it through atan2 (a zero bin has phase 0).
inline std::complex<float> unitPhasor(std::complex<float> x) {
    const float m = std::sqrt(x.real() * x.real() + x.imag() * x.imag());
    if (m == 0) return {std::signbit(x.real()) ? -1.0f : 1.0f, 0.0f};
    return {x.real() / m, x.imag() / m};
}

// The bin `x` times conj(u1)² · (wr + i·wi), product by product as std::complex works it out
// (left to right, each as ac − bd, ad + bc), for loops that pack it. `special` gets 1 when a
// product gives the pair of NaNs after which std::complex recovers infinities (C's Annex G):
// such a frame must be done with std::complex itself.
inline void rotateByPrediction(std::complex<float> x, std::complex<float> u1, float wr, float wi, float& tr, float& ti,
                               unsigned& special) {
    const float ar = u1.real(), ai = -u1.imag();
    const float sr = ar * ar - ai * ai;
    const float si = ar * ai + ai * ar;
    const float rr = sr * wr - si * wi;
    const float ri = sr * wi + si * wr;
    tr = x.real() * rr - x.imag() * ri;
    ti = x.real() * ri + x.imag() * rr;
    special |= (static_cast<unsigned>(sr != sr) & static_cast<unsigned>(si != si)) |
               (static_cast<unsigned>(rr != rr) & static_cast<unsigned>(ri != ri)) |
               (static_cast<unsigned>(tr != tr) & static_cast<unsigned>(ti != ti));
}

}  // namespace korvani::dsp
