// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-FileCopyrightText: 2006-2021 Music Technology Group, Universitat Pompeu Fabra
// SPDX-License-Identifier: AGPL-3.0-or-later
//
// Follows Essentia's SpectralWhitening (src/algorithms/spectral/spectralwhitening.cpp,
// AGPL-3.0) step by step so that its results match; the envelope is interpolated in place
// instead of by a break-point function object.
#include "dsp/tonal/spectral_whitening.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <utility>

namespace korvani::dsp {
namespace {

constexpr float kEnvelopeStep = 100;  // Hz between envelope points

// Power to dB with a floor at -100 dB, as the reference library converts.
float powerToDb(float value) {
    return value < 1e-10f ? -100.0f : 10.0f * std::log10(value);
}

float dbToPower(float value) {
    return std::pow(10.0f, value / 10.0f);
}

}  // namespace

SpectralWhitening::SpectralWhitening(const SpectralWhiteningParams& params)
    // The envelope reaches a little beyond the analysed band.
    : maxFrequency_(static_cast<float>(static_cast<float>(params.maxFrequency) * 1.2)),
      spectralRange_(static_cast<float>(params.sampleRate / 2.0)) {
    // Below one step either way the envelope would have a single point.
    if (!(maxFrequency_ >= kEnvelopeStep) || !(spectralRange_ >= kEnvelopeStep))
        throw std::invalid_argument("spectral whitening: the envelope needs 100 Hz of band and of Nyquist range");
}

void SpectralWhitening::compute(std::span<const float> spectrum, std::span<const float> frequencies,
                                std::span<const float> magnitudes, std::vector<float>& whitened) const {
    whiten(spectrum.data(), static_cast<int>(spectrum.size()), frequencies, magnitudes, whitened);
}

void SpectralWhitening::compute(MagnitudeSpectrum& spectrum, std::span<const float> frequencies,
                                std::span<const float> magnitudes, std::vector<float>& whitened) const {
    const int size = static_cast<int>(spectrum.size());
    const float* bins = magnitudes.empty() ? nullptr : spectrum.first(static_cast<std::size_t>(envelopeEnd(size))).data();
    whiten(bins, size, frequencies, magnitudes, whitened);
}

namespace {

// The bins [b, e) of the envelope point at `freq` in a spectrum of `specSize` bins.
std::pair<int, int> envelopeBins(float freq, float spectralRange, int specSize) {
    const double lowEdge = freq - std::max(50.0, freq * 0.34);
    const double highEdge = freq + std::max(50.0, freq * 0.58);
    int b = static_cast<int>(lowEdge / spectralRange * (specSize - 1.0) + 0.5);
    int e = static_cast<int>(highEdge / spectralRange * (specSize - 1.0) + 0.5);
    b = std::min(specSize - 1, std::max(b, 0));
    e = std::min(specSize, std::max(e, b + 1));
    return {b, e};
}

}  // namespace

int SpectralWhitening::envelopeEnd(int size) const {
    int end = 0;
    for (float freq = 0.0f; freq <= maxFrequency_ && freq <= spectralRange_; freq += kEnvelopeStep)
        end = std::max(end, envelopeBins(freq, spectralRange_, size).second);
    return end;
}

void SpectralWhitening::whiten(const float* spectrum, int specSize, std::span<const float> frequencies,
                               std::span<const float> magnitudes, std::vector<float>& whitened) const {
    if (frequencies.size() != magnitudes.size())
        throw std::invalid_argument("spectral whitening: needs as many peak magnitudes as frequencies");
    const std::size_t peakCount = magnitudes.size();
    whitened.assign(peakCount, 0.0f);
    if (peakCount == 0) return;
    if (specSize < 2) throw std::invalid_argument("spectral whitening: the spectrum needs at least two bins");

    // Kept per thread: this runs for every frame.
    thread_local std::vector<float> peakDb, xs, ys;
    peakDb.resize(peakCount);
    for (std::size_t i = 0; i < peakCount; ++i) peakDb[i] = 2.0f * powerToDb(magnitudes[i]);

    // Envelope: at every 100 Hz a weighted power average over an asymmetric window of the
    // spectrum (wider above than below), weights leaning on the loud bins.
    // The window's shape, (1 - |i - c| / half)^4 for every bin of every point, depends on the
    // spectrum's size only: worked out once per size and thread, in the same float steps.
    struct Shape {
        int size = -1;
        float maxFrequency = 0, spectralRange = 0;
        std::vector<float> weights;
    };
    thread_local Shape shape;
    if (shape.size != specSize || shape.maxFrequency != maxFrequency_ || shape.spectralRange != spectralRange_) {
        shape = {specSize, maxFrequency_, spectralRange_, {}};
        for (float freq = 0.0f; freq <= maxFrequency_ && freq <= spectralRange_; freq += kEnvelopeStep) {
            const auto [b, e] = envelopeBins(freq, spectralRange_, specSize);
            const float c = static_cast<float>(b / 2.0 + e / 2.0);
            const float half = static_cast<float>(e) - c;
            for (int i = b; i < e; ++i) {
                float weight = static_cast<float>(1.0 - std::fabs(static_cast<float>(i) - c) / half);
                weight *= weight;
                weight *= weight;
                shape.weights.push_back(weight);
            }
        }
    }
    xs.clear();
    ys.clear();
    const float* windowWeight = shape.weights.data();
    for (float freq = 0.0f; freq <= maxFrequency_ && freq <= spectralRange_; freq += kEnvelopeStep) {
        const auto [b, e] = envelopeBins(freq, spectralRange_, specSize);
        float n = 0.0f;
        float average = 0.0f;
        for (int i = b; i < e; ++i) {
            const float energy = spectrum[i] * spectrum[i];
            const float weight = *windowWeight++ * energy;
            average += energy * weight;
            n += weight;
        }
        if (n != 0.0f) average /= n;
        xs.push_back(freq);
        ys.push_back(average);
    }
    ys.back() = ys[ys.size() - 2];
    for (float& y : ys) y = 2.0f * powerToDb(std::sqrt(y));

    auto envelopeAt = [&](float x) {
        std::size_t j = 0;
        while (j + 2 < xs.size() && x > xs[j + 1]) ++j;  // bounded: x may be infinite
        const float slope = (ys[j + 1] - ys[j]) / (xs[j + 1] - xs[j]);
        return (x - xs[j]) * slope + ys[j];
    };

    for (std::size_t i = 0; i < peakCount; ++i) {
        const float freq = frequencies[i];
        const float amp = peakDb[i];
        float value;
        if (freq > maxFrequency_ - kEnvelopeStep) {
            // Beyond the envelope the peak keeps its own level.
            value = amp;
        } else {
            if (freq < xs.front() || freq > xs.back())
                throw std::invalid_argument("spectral whitening: a peak lies outside the spectrum's frequencies");
            const float envelope = envelopeAt(freq);
            if (amp > envelope)
                value = 0.0f;
            else if (amp > envelope - 30.0f)
                value = amp - envelope;
            else
                value = -200.0f;
            value = static_cast<float>(value - 20.0 * freq / 4000.0);
        }
        whitened[i] = dbToPower(static_cast<float>(value / 2.0));
    }
}

}  // namespace korvani::dsp
