// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-FileCopyrightText: 2006-2021 Music Technology Group, Universitat Pompeu Fabra
// SPDX-License-Identifier: AGPL-3.0-or-later
//
// Follows Essentia's TuningFrequency (src/algorithms/tonal/tuningfrequency.cpp, AGPL-3.0)
// step by step so that its results match.
#pragma once

#include <span>
#include <vector>

namespace korvani::dsp {

// The reference's default.
struct TuningFrequencyParams {
    double resolution = 1;  // cents per histogram bin, (0, 100]
};

// Running tuning estimate from spectral peaks (E. Gómez, "Key estimation from polyphonic
// audio", MIREX 2005): each frame's peaks vote, by magnitude, for their deviation from
// the nearest tempered pitch; the winning deviation of the frame adds the frame's peak
// energy to a global histogram whose maximum is the estimate so far. Feed frames in order;
// every call returns the estimate after that frame. Throws std::invalid_argument for a
// resolution outside its range and, from compute(), for peak lists of different lengths.
class TuningFrequency {
public:
    explicit TuningFrequency(const TuningFrequencyParams& params);

    struct Estimate {
        float frequency = 440;  // Hz
        float cents = 0;        // from 440 Hz, between -35 and +65
    };

    // A frame without peaks repeats the previous estimate.
    Estimate compute(std::span<const float> frequencies, std::span<const float> magnitudes);

private:
    Estimate current() const;

    float resolution_;
    std::vector<float> frameHistogram_;
    std::vector<float> globalHistogram_;
    // Scratch for one frame's peaks, kept to spare an allocation per frame.
    std::vector<float> octaves_;
    std::vector<float> votes_;
    std::vector<int> indices_;
};

}  // namespace korvani::dsp
