// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-FileCopyrightText: 2006-2021 Music Technology Group, Universitat Pompeu Fabra
// SPDX-License-Identifier: AGPL-3.0-or-later
//
// Follows Essentia's RhythmExtractor2013 (src/algorithms/rhythm/rhythmextractor2013.cpp,
// AGPL-3.0) with its "multifeature" method so that its results match.
#pragma once

#include "dsp/rhythm/beat_tracker_multi_feature.h"

#include <span>
#include <vector>

namespace korvani::dsp {

// The multi-feature beat tracker's ticks and confidence, and the tempo they imply: the most
// common inter-beat tempo (2-BPM bins) and the mean of the tempos within 5 BPM of it. Expects
// 44100 Hz. Throws std::invalid_argument for a tempo range outside TempoTapDegara's.
//
// The analysis's tempo range; the reference's default stops at 208 BPM.
struct RhythmExtractorParams {
    int minTempo = 40;   // BPM, 40 to 180
    int maxTempo = 240;  // BPM, 60 to 250, at least minTempo + 20
};

struct Rhythm {
    float bpm = 0;  // 0 when fewer than two ticks were found
    float confidence = 0;
    std::vector<float> ticks;  // seconds from the first sample
};

Rhythm rhythmExtractor(std::span<const float> signal, const RhythmExtractorParams& params = {});

// The tempo step on its own: the tempo of a tick sequence as the reference reports it.
float tempoFromTicks(const std::vector<float>& ticks);

}  // namespace korvani::dsp
