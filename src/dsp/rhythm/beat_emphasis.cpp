// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-FileCopyrightText: 2006-2021 Music Technology Group, Universitat Pompeu Fabra
// SPDX-License-Identifier: AGPL-3.0-or-later
//
// Follows the "beat_emphasis" method of Essentia's OnsetDetectionGlobal
// (src/algorithms/rhythm/onsetdetectionglobal.cpp, AGPL-3.0) step by step so that its results
// match, including its quirks (noted where they occur).
#include "dsp/rhythm/beat_emphasis.h"

#include "dsp/rhythm/autocorrelation.h"
#include "dsp/rhythm/erb_bands.h"
#include "dsp/rhythm/onset_detection.h"
#include "dsp/spectral/fft.h"
#include "dsp/spectral/frame_cutter.h"
#include "dsp/spectral/vector_math.h"
#include "dsp/spectral/windowing.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <stdexcept>

namespace korvani::dsp {
namespace {

constexpr int kBands = 40;
constexpr int kSmoothingHalfSize = 8;
constexpr int kCombs = 4;

// Rayleigh tempo preference over ODF periods 1..maxPeriod.
std::vector<float> tempoPreference(int maxPeriod) {
    std::vector<float> weights(static_cast<size_t>(maxPeriod));
    const float rayleigh = static_cast<float>(std::pow(std::round(43 * 512.0 / maxPeriod), 2));
    for (int i = 0; i < maxPeriod; ++i) {
        const int tau = i + 1;
        weights[static_cast<size_t>(i)] = static_cast<float>(tau / rayleigh * std::exp(-0.5 * tau * tau / rayleigh));
    }
    return weights;
}

// x[i] -= mean(x[i .. i + 16]) and half-rectified, for the first `count` values; the
// sums run oldest first in single precision like the reference's FIR filter.
void subtractForwardAverage(std::vector<float>& x, size_t count) {
    constexpr int kTaps = 2 * kSmoothingHalfSize + 1;
    const float b = static_cast<float>(1.0 / kTaps);
    for (size_t i = 0; i < count; ++i) {
        float acc = 0;
        for (int k = 0; k < kTaps; ++k) acc = b * x[i + static_cast<size_t>(k)] + acc;
        const float v = x[i] - acc;
        x[i] = v < 0 ? 0.0f : v;
    }
}

// The squared complex difference of every bin, as the plain loop in beatEmphasis() works it
// out, packed: std::complex multiplication checks each product for the pair of NaNs of C's
// Annex G (infinities to recover) and so runs bin by bin. The products here are the same,
// term for term; false when any product gives such a pair, and the frame is then done the
// plain way. Reads the state only.
KORVANI_VECTOR_CLONES bool packedDifference(const std::complex<float>* spectrum, const std::complex<float>* phasor1,
                                            const std::complex<float>* phasor2, const float* magnitude1, float* out,
                                            size_t count) {
    unsigned special = 0;
    for (size_t k = 0; k < count; ++k) {
        float tr, ti;
        rotateByPrediction(spectrum[k], phasor1[k], phasor2[k].real(), -phasor2[k].imag(), tr, ti, special);
        const float re = magnitude1[k] - tr;
        out[k] = re * re + ti * ti;
    }
    return special == 0;
}

}  // namespace

std::vector<float> beatEmphasis(std::span<const float> signal, const BeatEmphasisParams& params) {
    if (!(params.sampleRate > 0)) throw std::invalid_argument("beat emphasis: the sample rate must be positive");
    if (params.frameSize < 2 || params.hopSize < 1)
        throw std::invalid_argument("beat emphasis: needs frames of at least 2 samples and a hop of at least 1");
    if (params.sampleRate / params.hopSize < 4)
        throw std::invalid_argument("beat emphasis: needs at least 4 detection values a second");
    std::vector<float> detections;
    if (signal.empty()) return detections;

    const int frameSize = params.frameSize;
    const int bins = frameSize / 2 + 1;
    FrameCutter cutter(signal, {.frameSize = frameSize, .hopSize = params.hopSize, .startFromZero = true});
    const Windowing window({.size = frameSize, .type = WindowType::Hann});
    RealFft fft(frameSize);
    const ErbBands erb({.inputSize = bins,
                        .numberBands = kBands,
                        .sampleRate = params.sampleRate,
                        .lowFrequencyBound = 80,
                        .highFrequencyBound = params.sampleRate / 2});

    std::vector<float> padded, magnitudes(static_cast<size_t>(bins)), difference(static_cast<size_t>(bins));
    std::vector<std::complex<float>> phasor1(static_cast<size_t>(bins), {1, 0}), phasor2(phasor1);
    std::vector<float> magnitude1(static_cast<size_t>(bins), 0.0f);
    std::vector<std::vector<float>> bandOnsets(kBands);
    std::vector<float> bandValues;
    for (auto& band : bandOnsets) band.reserve(static_cast<size_t>(frameCount(static_cast<long long>(signal.size()), cutter.params())));

    std::span<const float> frame;
    while (cutter.next(frame, padded)) {
        window.apply(frame, fft.input());
        fft.transform();
        const std::span<const std::complex<float>> spectrum = fft.spectrum();
        fft.magnitudesOf(0, magnitudes);
        // Squared complex difference. The reference predicts the phase as 2·φ₁ + φ₂ here
        // (not 2·φ₁ − φ₂ as in its OnsetDetection); kept, since the weights were tuned on it.
        if (packedDifference(spectrum.data(), phasor1.data(), phasor2.data(), magnitude1.data(), difference.data(),
                             static_cast<size_t>(bins))) {
            for (size_t k = 0; k < static_cast<size_t>(bins); ++k) {
                phasor2[k] = phasor1[k];
                phasor1[k] = unitPhasor(spectrum[k]);
                magnitude1[k] = magnitudes[k];
            }
        } else {
            // A pair of NaNs in some product: the plain loop, with Annex G's recovery.
            for (int i = 0; i < bins; ++i) {
                const size_t k = static_cast<size_t>(i);
                const std::complex<float> u1 = phasor1[k];
                const std::complex<float> rotated = spectrum[k] * (std::conj(u1) * std::conj(u1) * std::conj(phasor2[k]));
                const float re = magnitude1[k] - rotated.real();
                const float im = rotated.imag();
                difference[k] = re * re + im * im;
                phasor2[k] = u1;
                phasor1[k] = unitPhasor(spectrum[k]);
                magnitude1[k] = magnitudes[k];
            }
        }
        erb.compute(difference, bandValues);
        for (int b = 0; b < kBands; ++b) bandOnsets[static_cast<size_t>(b)].push_back(bandValues[static_cast<size_t>(b)]);
    }
    const size_t frames = bandOnsets[0].size();
    if (frames == 0) return detections;

    for (auto& band : bandOnsets) {
        const float sd = std::sqrt(variance(band, mean(band)));
        if (sd > 0)
            for (float& v : band) v /= sd;
    }

    const int maxPeriod = static_cast<int>(std::round(5.944308390022676 * params.sampleRate / params.hopSize));
    const std::vector<float> preference = tempoPreference(maxPeriod);
    AutoCorrelation acf({.unbiased = true});
    std::vector<float> correlation, weighted(static_cast<size_t>(maxPeriod));
    std::vector<float> bandWeights(kBands);
    const int periodMin = kCombs - 1;
    const int periodMax = (maxPeriod - (kCombs - 1)) / kCombs - 1;

    for (int b = 0; b < kBands; ++b) {
        std::vector<float>& band = bandOnsets[static_cast<size_t>(b)];
        // The reference pads 16 copies of the last value at the end only, so its "centred"
        // average actually looks 16 frames ahead, and it leaves the padding (unthresholded)
        // in the band that the autocorrelation sees. Both kept: they shape which bands win.
        band.insert(band.end(), 2 * kSmoothingHalfSize, band.back());
        subtractForwardAverage(band, frames);
        acf.compute(band, correlation);
        correlation.resize(static_cast<size_t>(maxPeriod), 0.0f);

        // Comb over four metrical levels; wider teeth at longer multiples, height over width.
        std::fill(weighted.begin(), weighted.end(), 0.0f);
        for (int comb = 1; comb <= kCombs; ++comb) {
            const int width = 2 * comb - 1;
            for (int region = 1 - comb; region <= comb - 1; ++region) {
                for (int period = periodMin; period < periodMax; ++period) {
                    weighted[static_cast<size_t>(period)] +=
                        preference[static_cast<size_t>(period)] * correlation[static_cast<size_t>(period * comb + region)] /
                        static_cast<float>(width);
                }
            }
        }
        bandWeights[static_cast<size_t>(b)] = *std::max_element(weighted.begin(), weighted.end());
    }
    normalizeToMax(bandWeights);

    // The reference means to keep the strongest 40 % of the bands, but its threshold is read
    // from an unsorted copy: it is the weight of band 24. Matching it keeps the same bands.
    const float threshold = bandWeights[static_cast<size_t>(kBands * 6 / 10)];

    detections.assign(frames, 0.0f);
    for (size_t i = 0; i < frames; ++i) {
        for (int b = 0; b < kBands; ++b) {
            const float w = bandWeights[static_cast<size_t>(b)];
            if (w >= threshold) detections[i] += bandOnsets[static_cast<size_t>(b)][i] * w;
        }
    }
    return detections;
}

}  // namespace korvani::dsp
