// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

// Synthesised test signals for the key cross-check: a cadence that states its key plainly.

#include <cmath>
#include <numbers>
#include <vector>

namespace korvani::test {

// Pitch classes from C; `minor` picks i–iv–V–i over I–IV–V–I. Each chord sounds 1.5 s:
// a bass root in octave 2 and a close triad in octave 4, each tone with four harmonics
// and a gentle decay. Returns `channels` planes at `rate`, the right one a little softer.
inline std::vector<std::vector<float>> cadence(int tonic, bool minor, int rate, int channels) {
    const int third = minor ? 3 : 4;
    const int chords[4][3] = {{0, third, 7}, {5, minor ? 8 : 9, 12}, {7, 11, 14}, {0, third, 7}};
    const int chordFrames = rate * 3 / 2;
    std::vector<std::vector<float>> planes(static_cast<std::size_t>(channels),
                                           std::vector<float>(static_cast<std::size_t>(4 * chordFrames)));
    auto midiHz = [](int note) { return 440.0 * std::exp2((note - 69) / 12.0); };
    for (int c = 0; c < 4; ++c) {
        std::vector<double> notes = {midiHz(36 + tonic + chords[c][0])};
        for (int interval : chords[c]) notes.push_back(midiHz(60 + tonic + interval));
        for (int i = 0; i < chordFrames; ++i) {
            const double t = static_cast<double>(i) / rate;
            double value = 0;
            for (double f : notes) {
                for (int h = 1; h <= 4; ++h) {
                    if (f * h < rate / 2.0) value += std::sin(2 * std::numbers::pi * f * h * t) / h;
                }
            }
            value *= 0.08 * std::exp(-t);
            for (int ch = 0; ch < channels; ++ch)
                planes[static_cast<std::size_t>(ch)][static_cast<std::size_t>(c * chordFrames + i)] =
                    static_cast<float>(ch == 0 ? value : 0.7 * value);
        }
    }
    return planes;
}

inline std::vector<float> interleave(const std::vector<std::vector<float>>& planes) {
    const std::size_t channels = planes.size();
    std::vector<float> out(planes[0].size() * channels);
    for (std::size_t c = 0; c < channels; ++c)
        for (std::size_t i = 0; i < planes[c].size(); ++i) out[i * channels + c] = planes[c][i];
    return out;
}

}  // namespace korvani::test
