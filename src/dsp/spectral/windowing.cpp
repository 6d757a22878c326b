// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-FileCopyrightText: 2006-2021 Music Technology Group, Universitat Pompeu Fabra
// SPDX-License-Identifier: AGPL-3.0-or-later
//
// Follows Essentia's Windowing (src/algorithms/standard/windowing.cpp, AGPL-3.0) so that its
// results match; a subset of its window types, always symmetric, built once per instance.
#include "dsp/spectral/windowing.h"

#include "dsp/spectral/vector_math.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <numbers>
#include <stdexcept>
#include <tuple>

namespace korvani::dsp {
namespace {

std::vector<float> blackmanHarris(int size, double a0, double a1, double a2, double a3) {
    std::vector<float> w(static_cast<size_t>(size));
    const double step = 2.0 * std::numbers::pi / (size - 1);
    auto value = [&](int i) {
        return a0 - a1 * std::cos(step * i) + a2 * std::cos(step * 2 * i) - a3 * std::cos(step * 3 * i);
    };
    if (size % 2 != 0) w[size / 2] = static_cast<float>(value(size / 2));
    // Mirrored so the window is exactly symmetric.
    for (int i = 0; i < size / 2; ++i) w[i] = w[size - i - 1] = static_cast<float>(value(i));
    return w;
}

const WindowingParams& checked(const WindowingParams& params) {
    if (params.size < 2) throw std::invalid_argument("windowing: the window needs at least 2 samples");
    if (params.zeroPadding < 0) throw std::invalid_argument("windowing: zero padding must not be negative");
    return params;
}

std::vector<float> makeWindow(WindowType type, int size) {
    std::vector<float> w(static_cast<size_t>(size));
    switch (type) {
        case WindowType::Hann:
            for (int i = 0; i < size; ++i)
                w[i] = static_cast<float>(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / (size - 1.0)));
            return w;
        case WindowType::Hamming:
            for (int i = 0; i < size; ++i)
                w[i] = static_cast<float>(0.53836 - 0.46164 * std::cos(2.0 * std::numbers::pi * i / (size - 1.0)));
            return w;
        case WindowType::BlackmanHarris62: return blackmanHarris(size, .44959, .49364, .05677, 0);
        case WindowType::BlackmanHarris70: return blackmanHarris(size, .42323, .49755, .07922, 0);
        case WindowType::BlackmanHarris74: return blackmanHarris(size, .40217, .49703, .09892, .00188);
        case WindowType::BlackmanHarris92: return blackmanHarris(size, .35875, .48829, .14128, .01168);
        case WindowType::Square: return std::vector<float>(static_cast<size_t>(size), 1.0f);
    }
    return w;
}

std::vector<float> normalizedWindow(const WindowingParams& params) {
    std::vector<float> window = makeWindow(params.type, params.size);
    if (params.normalized) {
        // Single-precision sum, as the reference accumulates it, so the scale matches bit for bit
        // as closely as float allows.
        float sum = 0.0f;
        for (float v : window) sum += std::fabs(v);
        if (sum != 0.0f) {
            const float scale = 2.0f / sum;
            for (float& v : window) v *= scale;
        }
    }
    return window;
}

// A handful of window shapes for the life of the program. Never destroyed, like the FFT
// plans: a job abandoned at the program's end may still make windows during static teardown.
std::shared_ptr<const std::vector<float>> sharedWindow(const WindowingParams& params) {
    static auto* mutex = new std::mutex;
    static auto& windows = *new std::map<std::tuple<WindowType, int, bool>, std::shared_ptr<const std::vector<float>>>;
    const auto key = std::make_tuple(params.type, params.size, params.normalized);
    std::lock_guard lock(*mutex);
    auto& window = windows[key];
    if (!window) window = std::make_shared<const std::vector<float>>(normalizedWindow(params));
    return window;
}

}  // namespace

Windowing::Windowing(const WindowingParams& params) : params_(checked(params)), window_(sharedWindow(params_)) {}

void Windowing::apply(std::span<const float> frame, std::vector<float>& out) const {
    out.resize(static_cast<size_t>(params_.size + params_.zeroPadding));
    apply(frame, std::span<float>(out));
}

KORVANI_VECTOR_CLONES void Windowing::apply(std::span<const float> frame, std::span<float> out) const {
    const int size = params_.size;
    const float* w = window_->data();
    const float* x = frame.data();
    float* o = out.data();
    if (params_.zeroPhase) {
        const int half = size / 2;
        for (int j = half; j < size; ++j) *o++ = x[j] * w[j];
        o = std::fill_n(o, params_.zeroPadding, 0.0f);
        for (int j = 0; j < half; ++j) *o++ = x[j] * w[j];
    } else {
        for (int j = 0; j < size; ++j) *o++ = x[j] * w[j];
        std::fill_n(o, params_.zeroPadding, 0.0f);
    }
}

}  // namespace korvani::dsp
