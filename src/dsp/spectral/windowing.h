#pragma once

#include <span>
#include <string_view>
#include <vector>

namespace korvani::dsp {

enum class WindowType { Hann, Hamming, BlackmanHarris62, BlackmanHarris70, BlackmanHarris74, BlackmanHarris92, Square };

struct WindowingParams {
    int size = 1024;
    WindowType type = WindowType::Hann;
    int zeroPadding = 0;
    // Rotates the windowed frame so its centre lands on sample 0 (zero-phase).
    bool zeroPhase = true;
    // Scales the window to an area of 2 (area 1, times 2), as Essentia does by default.
    bool normalized = true;
};

// Symmetric analysis windows with Essentia's coefficients and normalisation.
class Windowing {
public:
    explicit Windowing(const WindowingParams& params);

    // Writes size + zeroPadding samples into `out`. `frame` must hold `size` samples.
    void apply(std::span<const float> frame, std::vector<float>& out) const;

    const std::vector<float>& window() const { return window_; }

private:
    WindowingParams params_;
    std::vector<float> window_;
};

}  // namespace korvani::dsp
