// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later
//
// Our own design of the method in I. Sha'ath, "Estimation of key in digital music
// recordings", MSc thesis, Birkbeck College, University of London, 2011.
#include "dsp/keycheck/progressive_key_detector.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace korvani::dsp::keycheck {
namespace {

// The low-pass corner sits just above the highest band; the decimated rate keeps a 10 %
// guard above it so the filter's slope has room before the new Nyquist frequency.
constexpr double kCornerAboveTopBand = 1.012;
constexpr double kNyquistAboveTopBand = 1.10;

// 0 for rates too low to hold the highest band, or not finite.
int decimationFactorFor(double sampleRate) {
    const double factor = std::floor(sampleRate / 2 / (bandFrequency(kBands - 1) * kNyquistAboveTopBand));
    if (!(factor >= 1 && factor <= std::numeric_limits<int>::max())) return 0;
    return static_cast<int>(factor);
}

int checkedFactor(double sampleRate, int channelCount) {
    if (!ProgressiveKeyDetector::accepts(sampleRate, channelCount))
        throw std::invalid_argument("key check: cannot analyse this channel count or sample rate");
    return decimationFactorFor(sampleRate);
}

}  // namespace

bool ProgressiveKeyDetector::accepts(double sampleRate, int channelCount) {
    if (channelCount < 1) return false;
    const int factor = decimationFactorFor(sampleRate);
    return factor >= 1 &&
           LogFrequencySpectrum::accepts({.sampleRate = std::floor(std::round(sampleRate) / factor), .frameSize = kFrameSize});
}

ProgressiveKeyDetector::ProgressiveKeyDetector(double sampleRate, int channelCount)
    : channels_(channelCount),
      factor_(checkedFactor(sampleRate, channelCount)),
      // Whole hertz, as the reference keeps rates: 48000 ÷ 11 is analysed as 4363 Hz. The
      // bands' windows on the spectrum's bins follow from it.
      analysisRate_(std::floor(std::round(sampleRate) / factor_)),
      lowPass_({.sampleRate = sampleRate,
                .cutoffHz = bandFrequency(kBands - 1) * kCornerAboveTopBand,
                .order = kLowPassOrder,
                .factor = factor_}),
      spectrum_({.sampleRate = analysisRate_, .frameSize = kFrameSize}) {
    paddedFrame_.resize(kFrameSize);
}

void ProgressiveKeyDetector::feed(std::span<const float> interleaved) {
    if (finished_ || interleaved.empty()) return;
    const auto channels = static_cast<std::size_t>(channels_);
    mono_.clear();
    auto foldFrame = [&](const float* frame) {
        double sum = 0;
        for (std::size_t c = 0; c < channels; ++c) {
            if (std::isfinite(frame[c])) sum += frame[c];
        }
        mono_.push_back(static_cast<float>(sum / static_cast<double>(channels)));
    };

    std::size_t used = 0;
    if (!partialFrame_.empty()) {
        used = std::min(channels - partialFrame_.size(), interleaved.size());
        partialFrame_.insert(partialFrame_.end(), interleaved.begin(), interleaved.begin() + static_cast<std::ptrdiff_t>(used));
        if (partialFrame_.size() < channels) return;
        foldFrame(partialFrame_.data());
        partialFrame_.clear();
    }
    const std::size_t whole = (interleaved.size() - used) / channels;
    mono_.reserve(mono_.size() + whole);
    if (channels == 1) {
        for (std::size_t i = used; i < interleaved.size(); ++i)
            mono_.push_back(std::isfinite(interleaved[i]) ? interleaved[i] : 0.0f);
    } else if (channels == 2) {
        // foldFrame for two channels without a push per frame. Adding 0 for a sample that is
        // not finite leaves the sum as skipping it does (the sum starts at +0, so it is never
        // -0), and the additions run in the same order.
        const std::size_t at = mono_.size();
        mono_.resize(at + whole);
        const float* in = interleaved.data() + used;
        float* out = mono_.data() + at;
        for (std::size_t f = 0; f < whole; ++f) {
            const float left = in[2 * f];
            const float right = in[2 * f + 1];
            double sum = 0;
            sum += std::isfinite(left) ? static_cast<double>(left) : 0.0;
            sum += std::isfinite(right) ? static_cast<double>(right) : 0.0;
            out[f] = static_cast<float>(sum / 2.0);
        }
    } else {
        for (std::size_t f = 0; f < whole; ++f) foldFrame(interleaved.data() + used + f * channels);
    }
    used += whole * channels;
    partialFrame_.assign(interleaved.begin() + static_cast<std::ptrdiff_t>(used), interleaved.end());

    // Each chunk is filtered on its own, as the reference does: what is left over beyond a
    // whole number of decimation steps waits for the next chunk, in front of it.
    block_.assign(remainder_.begin(), remainder_.end());
    block_.insert(block_.end(), mono_.begin(), mono_.end());
    const std::size_t excess = block_.size() % static_cast<std::size_t>(factor_);
    remainder_.assign(block_.end() - static_cast<std::ptrdiff_t>(excess), block_.end());
    block_.resize(block_.size() - excess);
    lowPass_.filterBlock(block_, decimated_);
    analyseWholeFrames();
}

void ProgressiveKeyDetector::analyseWholeFrames() {
    std::size_t start = 0;
    while (decimated_.size() - start >= static_cast<std::size_t>(kFrameSize)) {
        spectrum_.accumulate(std::span(decimated_).subspan(start, kFrameSize), bands_);
        ++analysedFrames_;
        start += kHopSize;
    }
    decimated_.erase(decimated_.begin(), decimated_.begin() + static_cast<std::ptrdiff_t>(start));
}

int ProgressiveKeyDetector::finish() {
    if (finished_) return currentKey();
    finished_ = true;
    // An incomplete last frame is dropped, as it has no value for every channel.
    partialFrame_.clear();
    // The reference filters the last few samples short of a decimation step but never adds
    // them to what it analyses.
    remainder_.clear();
    // Every frame that starts before the end counts, padded with zeros.
    std::size_t start = 0;
    while (start < decimated_.size()) {
        const std::size_t count = decimated_.size() - start;
        std::fill(std::copy_n(decimated_.begin() + static_cast<std::ptrdiff_t>(start), count, paddedFrame_.begin()),
                  paddedFrame_.end(), 0.0f);
        spectrum_.accumulate(paddedFrame_, bands_);
        ++analysedFrames_;
        start += kHopSize;
    }
    decimated_.clear();
    return currentKey();
}

}  // namespace korvani::dsp::keycheck
