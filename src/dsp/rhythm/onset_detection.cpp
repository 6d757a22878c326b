// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-FileCopyrightText: 2006-2021 Music Technology Group, Universitat Pompeu Fabra
// SPDX-License-Identifier: AGPL-3.0-or-later
//
// Follows Essentia's OnsetDetection (src/algorithms/rhythm/onsetdetection.cpp, AGPL-3.0) so
// that its results match; only the three methods the beat tracker uses, and the complex
// method rotates by unit phasors instead of computing phases.
#include "dsp/rhythm/onset_detection.h"

#include "dsp/spectral/vector_math.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace korvani::dsp {
namespace {

// Amplitude to dB as the reference converts: 20·log10, and -200 dB below its silence cutoff.
float amplitudeToDb(float amplitude) {
    return amplitude < 1e-10f ? -200.0f : 2.0f * static_cast<float>(10.0f * std::log10(amplitude));
}

// The distance of every bin from its prediction, as the plain loop in complexDomain() works it
// out, packed: std::complex multiplication checks each product for the pair of NaNs of C's
// Annex G and so runs bin by bin. The products here are the same, term for term; false when
// any product gives such a pair, and the frame is then done the plain way. Reads the state
// only; the square roots are exact (this file is built without errno).
KORVANI_VECTOR_CLONES bool packedDistances(const std::complex<float>* spectrum, const std::complex<float>* phasor1,
                                           const std::complex<float>* phasor2, const float* magnitude1, float* out,
                                           std::size_t count) {
    unsigned special = 0;
    for (std::size_t k = 0; k < count; ++k) {
        float tr, ti;
        rotateByPrediction(spectrum[k], phasor1[k], phasor2[k].real(), phasor2[k].imag(), tr, ti, special);
        const float re = magnitude1[k] - tr;
        out[k] = std::sqrt(re * re + ti * ti);
    }
    return special == 0;
}

}  // namespace

OnsetDetection::OnsetDetection(const OnsetDetectionParams& params) : method_(params.method), bins_(params.bins) {
    if (params.bins < 2) throw std::invalid_argument("onset detection: the spectrum needs at least 2 bins");
    if (params.method == OnsetMethod::MelFlux && !(params.sampleRate >= 8000))
        throw std::invalid_argument("onset detection: mel flux needs a sample rate of at least 8 kHz");
    const int bins = params.bins;
    const size_t n = static_cast<size_t>(bins);
    switch (method_) {
        case OnsetMethod::Complex:
            phasor1_.assign(n, {1.0f, 0.0f});
            phasor2_.assign(n, {1.0f, 0.0f});
            magnitude1_.assign(n, 0.0f);
            break;
        case OnsetMethod::Rms: break;
        case OnsetMethod::MelFlux:
            mel_.emplace(MelBandsParams{.inputSize = bins,
                                        .numberBands = 40,
                                        .sampleRate = params.sampleRate,
                                        .lowFrequencyBound = 0,
                                        .highFrequencyBound = 4000});
            previousBands_.assign(40, 0.0f);
            break;
    }
}

float OnsetDetection::compute(std::span<const std::complex<float>> fft, std::span<const float> magnitudes) {
    if (fft.size() != static_cast<size_t>(bins_) || magnitudes.size() != static_cast<size_t>(bins_))
        throw std::invalid_argument("onset detection: the spectrum does not have the configured size");
    switch (method_) {
        case OnsetMethod::Complex: return complexDomain(fft, magnitudes);
        case OnsetMethod::Rms: return rms(magnitudes);
        case OnsetMethod::MelFlux: return melFlux(magnitudes);
    }
    return 0;
}

float OnsetDetection::complexDomain(std::span<const std::complex<float>> fft, std::span<const float> magnitudes) {
    // The prediction has phase 2·φ₁ − φ₂ and the previous magnitude. Rotating the current bin
    // by minus that phase puts the prediction on the real axis; with unit phasors u the
    // rotation is conj(u₁)²·u₂, which needs no trigonometry.
    const std::size_t count = magnitudes.size();
    distances_.resize(count);
    if (packedDistances(fft.data(), phasor1_.data(), phasor2_.data(), magnitude1_.data(), distances_.data(), count)) {
        float sum = 0;
        for (const float d : distances_) sum += d;
        for (std::size_t i = 0; i < count; ++i) {
            phasor2_[i] = phasor1_[i];
            phasor1_[i] = unitPhasor(fft[i]);
            magnitude1_[i] = magnitudes[i];
        }
        return sum;
    }
    // A pair of NaNs in some product: the plain loop, with Annex G's recovery.
    float sum = 0;
    for (size_t i = 0; i < magnitudes.size(); ++i) {
        const std::complex<float> u1 = phasor1_[i];
        const std::complex<float> rotation = std::conj(u1) * std::conj(u1) * phasor2_[i];
        const std::complex<float> rotated = fft[i] * rotation;
        const float re = magnitude1_[i] - rotated.real();
        const float im = rotated.imag();
        sum += std::sqrt(re * re + im * im);
        phasor2_[i] = u1;
        phasor1_[i] = unitPhasor(fft[i]);
        magnitude1_[i] = magnitudes[i];
    }
    return sum;
}

float OnsetDetection::rms(std::span<const float> magnitudes) {
    float energy = 0;
    for (float m : magnitudes) energy += m * m;
    const float value = std::sqrt(energy) / static_cast<float>(magnitudes.size());
    float out = 0;
    if (!firstFrame_) out = std::max(0.0f, value - previousRms_);
    firstFrame_ = false;
    previousRms_ = value;
    return out;
}

float OnsetDetection::melFlux(std::span<const float> magnitudes) {
    mel_->compute(magnitudes, bands_);
    float flux = 0;
    for (size_t i = 0; i < bands_.size(); ++i) {
        const float db = amplitudeToDb(bands_[i]);
        const float diff = db - previousBands_[i];
        if (diff >= 0) flux += diff;
        previousBands_[i] = db;
    }
    // The flux of the first frame compares with silence rather than a frame: drop it.
    if (firstFrame_) {
        firstFrame_ = false;
        return 0;
    }
    return flux;
}

}  // namespace korvani::dsp
