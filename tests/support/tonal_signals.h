// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include <cmath>
#include <numbers>
#include <vector>

namespace korvani::dsp::testing {

inline constexpr double kRate = 44100;

inline double midiHz(int note, double a4 = 440) {
    return a4 * std::pow(2.0, (note - 69) / 12.0);
}

// Notes with three harmonics each, at `level` per note.
inline std::vector<float> notes(const std::vector<double>& frequencies, double seconds, double level = 0.1) {
    std::vector<float> x(static_cast<std::size_t>(std::lround(seconds * kRate)));
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        double v = 0;
        for (double f : frequencies)
            for (int h = 1; h <= 3; ++h) v += level / h * std::sin(2 * std::numbers::pi * f * h * t);
        x[i] = static_cast<float>(v);
    }
    return x;
}

// Root-position triad plus the octave, from the C below middle C upwards.
inline std::vector<double> triad(int rootPitchClass, bool minor, double a4 = 440) {
    std::vector<double> f;
    for (int d : {0, minor ? 3 : 4, 7, 12}) f.push_back(midiHz(48 + rootPitchClass + d, a4));
    return f;
}

}  // namespace korvani::dsp::testing
