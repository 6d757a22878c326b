// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later
//
// Our own design of a step in the signal path of I. Sha'ath, "Estimation of key in digital
// music recordings", MSc thesis, Birkbeck College, University of London, 2011; the filter is
// the textbook windowed-sinc low-pass.
#include "dsp/keycheck/low_pass_decimator.h"

#include "dsp/spectral/vector_math.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

namespace korvani::dsp::keycheck {
namespace {

constexpr int kDesignBins = 2048;

// Eight independent partial sums let the compiler vectorise the dot product without
// reordering a single floating-point chain.
// Eight running sums, one per lane: the AVX2 build keeps them in one register, the baseline
// in two, each summing the same products in the same order.
KORVANI_VECTOR_CLONES float dot(const float* a, const float* b, int n) {
    float lanes[8] = {};
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        for (int l = 0; l < 8; ++l) lanes[l] += a[i + l] * b[i + l];
    }
    float sum = 0;
    for (; i < n; ++i) sum += a[i] * b[i];
    for (float lane : lanes) sum += lane;
    return sum;
}

const LowPassDecimatorParams& checked(const LowPassDecimatorParams& p) {
    if (!(p.sampleRate > 0) || !std::isfinite(p.sampleRate))
        throw std::invalid_argument("low-pass: the sample rate must be positive and finite");
    if (!(p.cutoffHz > 0 && p.cutoffHz < p.sampleRate / 2))
        throw std::invalid_argument("low-pass: the corner must lie between 0 Hz and the Nyquist frequency");
    if (p.order < 2 || p.order % 2 != 0) throw std::invalid_argument("low-pass: the order must be even and at least 2");
    if (p.factor < 1) throw std::invalid_argument("low-pass: the decimation factor must be at least 1");
    return p;
}

}  // namespace

LowPassDecimator::LowPassDecimator(const LowPassDecimatorParams& params)
    : factor_(checked(params).factor), delay_(params.order / 2) {
    const int order = params.order;
    const double fc = params.cutoffHz / params.sampleRate;  // cycles per sample
    // The ideal response is sampled on a grid of kDesignBins frequencies, every bin at or
    // below the corner passing, and brought to the time domain; the corner thus falls half
    // a bin above the last passing bin rather than exactly at `cutoffHz`. This is how the
    // method's reference implementation designs it, and the top bands, which lie in the
    // filter's slope, only match its band energies with the same design.
    int passing = 0;  // bins 1 ... passing pass besides 0 Hz
    while (passing + 1 < kDesignBins / 2 && (passing + 1) / static_cast<double>(kDesignBins) <= fc) ++passing;
    std::vector<double> taps(static_cast<std::size_t>(order) + 1);
    double sum = 0;
    for (int n = 0; n <= order; ++n) {
        const double t = n - delay_;
        double ideal = 1;
        for (int k = 1; k <= passing; ++k) ideal += 2 * std::cos(2 * std::numbers::pi * k * t / kDesignBins);
        const double window = 0.54 - 0.46 * std::cos(2 * std::numbers::pi * n / order);
        taps[static_cast<std::size_t>(n)] = ideal * window;
        sum += taps[static_cast<std::size_t>(n)];
    }
    taps_.reserve(taps.size());
    for (double tap : taps) taps_.push_back(static_cast<float>(tap / sum));
    // Nothing before the first sample: the first outputs see zeros on their left.
    history_.assign(static_cast<std::size_t>(delay_), 0.0f);
    historyStart_ = -delay_;
}

void LowPassDecimator::push(std::span<const float> input, std::vector<float>& out) {
    history_.insert(history_.end(), input.begin(), input.end());
    inputFrames_ += static_cast<std::int64_t>(input.size());
    drain(inputFrames_, out);
}

void LowPassDecimator::finish(std::vector<float>& out) {
    // Zeros after the end complete the window of every output up to the last input frame.
    if (inputFrames_ <= nextOutputAt_) return;
    const std::int64_t lastOutput = nextOutputAt_ + ((inputFrames_ - 1 - nextOutputAt_) / factor_) * factor_;
    const std::int64_t needed = lastOutput + delay_ + 1 - (historyStart_ + static_cast<std::int64_t>(history_.size()));
    if (needed > 0) history_.insert(history_.end(), static_cast<std::size_t>(needed), 0.0f);
    drain(lastOutput + delay_ + 1, out);
}

void LowPassDecimator::filterBlock(std::span<const float> input, std::vector<float>& out) const {
    const auto size = static_cast<std::int64_t>(input.size());
    const int length = static_cast<int>(taps_.size());
    for (std::int64_t at = 0; at < size; at += factor_) {
        const std::int64_t first = at - delay_;
        if (first >= 0 && first + length <= size) {
            out.push_back(dot(taps_.data(), input.data() + first, length));
            continue;
        }
        float sum = 0;
        for (int j = 0; j < length; ++j) {
            const std::int64_t i = first + j;
            if (i >= 0 && i < size) sum += taps_[static_cast<std::size_t>(j)] * input[static_cast<std::size_t>(i)];
        }
        out.push_back(sum);
    }
}

void LowPassDecimator::drain(std::int64_t availableEnd, std::vector<float>& out) {
    const int length = static_cast<int>(taps_.size());
    while (nextOutputAt_ + delay_ < availableEnd) {
        const std::int64_t first = nextOutputAt_ - delay_ - historyStart_;
        out.push_back(dot(taps_.data(), history_.data() + first, length));
        nextOutputAt_ += factor_;
    }
    // Keep only what the next output still needs.
    const std::int64_t keepFrom = nextOutputAt_ - delay_ - historyStart_;
    if (keepFrom > 0) {
        const auto drop = static_cast<std::size_t>(std::min<std::int64_t>(keepFrom, static_cast<std::int64_t>(history_.size())));
        history_.erase(history_.begin(), history_.begin() + static_cast<std::ptrdiff_t>(drop));
        historyStart_ += static_cast<std::int64_t>(drop);
    }
}

}  // namespace korvani::dsp::keycheck
