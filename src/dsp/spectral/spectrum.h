// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include "dsp/spectral/fft.h"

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

}  // namespace korvani::dsp
