// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace korvani::dsp::testing {

inline constexpr double kRhythmRate = 44100;

// A stick-like hit: a decaying burst of noise and a low tone, 60 ms.
inline void addHit(std::vector<float>& x, double at, double gain, double tone, std::uint32_t& seed) {
    const long start = std::lround(at * kRhythmRate);
    const long length = std::lround(0.06 * kRhythmRate);
    for (long i = 0; i < length; ++i) {
        const long n = start + i;
        if (n < 0 || n >= static_cast<long>(x.size())) continue;
        seed = seed * 1664525u + 1013904223u;
        const double noise = static_cast<double>(seed >> 8) / 8388608.0 - 1.0;
        const double envelope = std::exp(-static_cast<double>(i) / (0.012 * kRhythmRate));
        x[static_cast<size_t>(n)] +=
            static_cast<float>(gain * envelope * (0.5 * noise + 0.7 * std::sin(2 * std::numbers::pi * tone * i / kRhythmRate)));
    }
}

// Hits every 60 / bpm seconds from `offset`, the first of every four accented. Returns the
// hit times through `hits` when given.
inline std::vector<float> clickTrack(double bpm, double seconds, double offset = 0.25, std::vector<double>* hits = nullptr) {
    std::vector<float> x(static_cast<size_t>(std::lround(seconds * kRhythmRate)), 0.0f);
    std::uint32_t seed = 7;
    int k = 0;
    for (double t = offset; t < seconds; t = offset + (++k) * 60.0 / bpm) {
        addHit(x, t, k % 4 == 0 ? 0.8 : 0.5, k % 4 == 0 ? 90 : 180, seed);
        if (hits) hits->push_back(t);
    }
    return x;
}

// A drum bar: kick on 1 and 3, snare on 2 and 4, hi-hats on the eighths.
inline std::vector<float> drumPattern(double bpm, double seconds) {
    std::vector<float> x(static_cast<size_t>(std::lround(seconds * kRhythmRate)), 0.0f);
    std::uint32_t seed = 11;
    const double beat = 60.0 / bpm;
    for (int b = 0; 0.1 + b * beat < seconds; ++b) {
        const double t = 0.1 + b * beat;
        addHit(x, t, 0.9, b % 2 == 0 ? 60 : 220, seed);
        addHit(x, t + beat / 2, 0.15, 3000, seed);
    }
    return x;
}

}  // namespace korvani::dsp::testing
