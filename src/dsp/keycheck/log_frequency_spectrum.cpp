// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later
//
// Our own design of the spectral analysis in I. Sha'ath, "Estimation of key in digital music
// recordings", MSc thesis, Birkbeck College, University of London, 2011, which takes its
// spectral kernel from J. C. Brown and M. S. Puckette, "An efficient algorithm for the
// calculation of a constant Q transform", JASA 92(5), 1992.
#include "dsp/keycheck/log_frequency_spectrum.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

namespace korvani::dsp::keycheck {
namespace {

constexpr double kKernelStretch = 0.8;  // window width in semitone-widths

// The window of band `b` on the bin axis.
struct KernelWindow {
    double begin;
    double width;
    int firstBin;
    int lastBin;
};

KernelWindow kernelWindow(int b, double binWidth) {
    const double relativeWidth = kKernelStretch * (std::exp2(1.0 / kSemitones) - 1);
    const double centre = bandFrequency(b) / binWidth;  // in bins
    const double width = centre * relativeWidth;
    const double begin = centre - width / 2;
    return {begin, width, static_cast<int>(std::ceil(begin)), static_cast<int>(std::floor(begin + width))};
}

const LogFrequencySpectrumParams& checked(const LogFrequencySpectrumParams& params) {
    if (!LogFrequencySpectrum::accepts(params))
        throw std::invalid_argument("key check: this frame cannot resolve every semitone band below Nyquist");
    return params;
}

}  // namespace

bool LogFrequencySpectrum::accepts(const LogFrequencySpectrumParams& params) {
    if (params.frameSize < 2 || !(params.sampleRate > 0) || !std::isfinite(params.sampleRate)) return false;
    const double binWidth = params.sampleRate / params.frameSize;
    // Windows widen with frequency, so the highest band's reaches furthest.
    return binWidth < bandFrequency(1) - bandFrequency(0) && kernelWindow(kBands - 1, binWidth).lastBin <= params.frameSize / 2;
}

LogFrequencySpectrum::LogFrequencySpectrum(const LogFrequencySpectrumParams& params)
    : frameSize_(checked(params).frameSize),
      window_(static_cast<std::size_t>(frameSize_)),
      windowed_(static_cast<std::size_t>(frameSize_)),
      magnitudes_(static_cast<std::size_t>(frameSize_ / 2 + 1)),
      fft_(frameSize_) {
    const int frameSize = frameSize_;
    const double binWidth = params.sampleRate / frameSize;

    // Blackman, symmetric.
    const double last = frameSize - 1;
    for (int n = 0; n < frameSize; ++n) {
        const double phase = 2 * std::numbers::pi * n / last;
        window_[static_cast<std::size_t>(n)] = static_cast<float>(0.42 - 0.5 * std::cos(phase) + 0.08 * std::cos(2 * phase));
    }

    bands_.resize(kBands);
    for (int b = 0; b < kBands; ++b) {
        const KernelWindow kernel = kernelWindow(b, binWidth);
        Band& band = bands_[static_cast<std::size_t>(b)];
        band.firstBin = kernel.firstBin;
        std::vector<double> weights;
        double sum = 0;
        for (int bin = kernel.firstBin; bin <= kernel.lastBin; ++bin) {
            const double w = 1 - std::cos(2 * std::numbers::pi * (bin - kernel.begin) / kernel.width);
            weights.push_back(w);
            sum += w;
        }
        for (double w : weights) band.weights.push_back(static_cast<float>(w / sum * bandFrequency(b)));
    }
}

void LogFrequencySpectrum::accumulate(std::span<const float> frame, BandVector& bands) {
    if (frame.size() != windowed_.size()) throw std::invalid_argument("key check: the frame does not have the configured size");
    for (std::size_t n = 0; n < windowed_.size(); ++n) windowed_[n] = frame[n] * window_[n];
    fft_.magnitudes(windowed_, magnitudes_);
    for (int b = 0; b < kBands; ++b) {
        const Band& band = bands_[static_cast<std::size_t>(b)];
        double energy = 0;
        for (std::size_t j = 0; j < band.weights.size(); ++j)
            energy += static_cast<double>(magnitudes_[static_cast<std::size_t>(band.firstBin) + j]) * band.weights[j];
        bands[static_cast<std::size_t>(b)] += energy;
    }
}

}  // namespace korvani::dsp::keycheck
