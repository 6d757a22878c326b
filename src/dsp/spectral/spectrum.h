// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include "dsp/spectral/fft.h"

#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

namespace korvani::dsp {

// Linear magnitude spectrum of a real frame: size / 2 + 1 bins.
class Spectrum {
public:
    explicit Spectrum(int size) : fft_(size) {}

    void compute(std::span<const float> frame, std::vector<float>& magnitudes) {
        magnitudes.resize(static_cast<size_t>(fft_.bins()));
        fft_.magnitudes(frame, magnitudes);
    }
    int size() const { return fft_.size(); }

private:
    RealFft fft_;
};

// The magnitudes of the last transform of `fft`, worked out from the lowest bin up only as
// far as they are read. The tonal steps read the spectrum up to a few kilohertz, a fifth of
// the bins of a large frame or less, and the square roots above that would be thrown away.
// Call reset() after each transform.
class MagnitudeSpectrum {
public:
    MagnitudeSpectrum(const RealFft& fft, std::vector<float>& storage)
        : fft_(fft), values_(storage), size_(static_cast<std::size_t>(fft.bins())) {
        values_.resize(size_);
    }

    void reset() { ready_ = 0; }
    std::size_t size() const { return size_; }

    // The lowest `count` bins (at most size()).
    std::span<const float> first(std::size_t count) {
        count = std::min(count, size_);
        if (count > ready_) extendTo(count);
        return std::span<const float>(values_).first(count);
    }

    // For scans: the bins worked out so far, valid until the next extendTo() or reset().
    const float* data() const { return values_.data(); }
    std::size_t ready() const { return ready_; }
    // Works out at least the bins below `count` (at most size()).
    void extendTo(std::size_t count) {
        // In blocks, so a scan that walks up bin by bin stays in the packed loop.
        constexpr std::size_t kBlock = 256;
        const std::size_t end = std::min(size_, std::max(count, ready_ + kBlock));
        if (end <= ready_) return;
        fft_.magnitudesOf(ready_, std::span<float>(values_).subspan(ready_, end - ready_));
        ready_ = end;
    }

private:

    const RealFft& fft_;
    std::vector<float>& values_;
    std::size_t size_;
    std::size_t ready_ = 0;
};

}  // namespace korvani::dsp
