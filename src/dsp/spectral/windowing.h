// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-FileCopyrightText: 2006-2021 Music Technology Group, Universitat Pompeu Fabra
// SPDX-License-Identifier: AGPL-3.0-or-later
//
// Follows Essentia's Windowing (src/algorithms/standard/windowing.cpp, AGPL-3.0) so that its
// results match; a subset of its window types, always symmetric, built once per instance.
#pragma once

#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace korvani::dsp {

enum class WindowType { Hann, Hamming, BlackmanHarris62, BlackmanHarris70, BlackmanHarris74, BlackmanHarris92, Square };

struct WindowingParams {
    int size = 1024;  // >= 2
    WindowType type = WindowType::Hann;
    int zeroPadding = 0;  // >= 0 zeros between the two halves (zero-phase) or after the frame
    // Rotates the windowed frame so its centre lands on sample 0 (zero-phase).
    bool zeroPhase = true;
    // Scales the window to an area of 2 (area 1, times 2), as Essentia does by default.
    bool normalized = true;
};

// Symmetric analysis windows with the reference's coefficients and normalisation. Throws
// std::invalid_argument for parameters outside their ranges.
class Windowing {
public:
    explicit Windowing(const WindowingParams& params);

    // Writes size + zeroPadding samples into `out`. `frame` must hold `size` samples.
    void apply(std::span<const float> frame, std::vector<float>& out) const;
    // The same into `out`, which must hold size + zeroPadding samples (an FFT's input).
    void apply(std::span<const float> frame, std::span<float> out) const;

    const std::vector<float>& window() const { return *window_; }

private:
    WindowingParams params_;
    // Shared by every instance of the same type, size and normalisation: each analysed window
    // of a track makes its own instance, and the cosines of a large table cost more than the
    // frames it weights.
    std::shared_ptr<const std::vector<float>> window_;
};

}  // namespace korvani::dsp
