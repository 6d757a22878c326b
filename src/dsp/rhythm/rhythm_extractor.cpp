// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-FileCopyrightText: 2006-2021 Music Technology Group, Universitat Pompeu Fabra
// SPDX-License-Identifier: AGPL-3.0-or-later
//
// Follows Essentia's RhythmExtractor2013 (src/algorithms/rhythm/rhythmextractor2013.cpp,
// AGPL-3.0) with its "multifeature" method so that its results match.
#include "dsp/rhythm/rhythm_extractor.h"

#include "dsp/spectral/vector_math.h"

#include <algorithm>
#include <cmath>

namespace korvani::dsp {

float tempoFromTicks(const std::vector<float>& ticks) {
    if (ticks.size() < 2) return 0;
    std::vector<float> tempos;
    for (size_t i = 1; i < ticks.size(); ++i) tempos.push_back(static_cast<float>(60.0 / (ticks[i] - ticks[i - 1])));

    // Histogram of the tempos in 2-BPM bins (each tempo halved and rounded half up).
    auto binOf = [](float tempo) { return static_cast<size_t>(static_cast<int>(std::max(tempo / 2, 0.0f) + 0.5)); };
    const float highest = *std::max_element(tempos.begin(), tempos.end());
    std::vector<float> counts(binOf(highest) + 1, 0.0f);
    for (float t : tempos)
        if (binOf(t) < counts.size()) counts[binOf(t)] += 1;
    const float mode = static_cast<float>(argmax(counts)) * 2;

    constexpr float kTolerance = 5;
    float sum = 0;
    int members = 0;
    for (float t : tempos) {
        if (std::fabs(mode - t) < kTolerance) {
            sum += t;
            ++members;
        }
    }
    return members == 0 ? mode : sum / static_cast<float>(members);
}

Rhythm rhythmExtractor(std::span<const float> signal, const RhythmExtractorParams& params) {
    BeatTrack track = beatTrackerMultiFeature(signal, {.minTempo = params.minTempo, .maxTempo = params.maxTempo});
    Rhythm out;
    out.bpm = tempoFromTicks(track.ticks);
    out.confidence = track.confidence;
    out.ticks = std::move(track.ticks);
    return out;
}

}  // namespace korvani::dsp
