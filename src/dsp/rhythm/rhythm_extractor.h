#pragma once

#include "dsp/rhythm/beat_tracker_multi_feature.h"

#include <span>
#include <vector>

namespace korvani::dsp {

// Essentia's RhythmExtractor2013 with the "multifeature" method: the multi-feature beat
// tracker's ticks and confidence, and the tempo they imply: the most common inter-beat tempo
// (2-BPM bins) and the mean of the tempos within 5 BPM of it. Expects 44100 Hz.
struct RhythmExtractorParams {
    int minTempo = 40;
    int maxTempo = 208;
};

struct Rhythm {
    float bpm = 0;  // 0 when fewer than two ticks were found
    float confidence = 0;
    std::vector<float> ticks;  // seconds from the first sample
};

Rhythm rhythmExtractor(std::span<const float> signal, const RhythmExtractorParams& params = {});

// The tempo step on its own: the tempo of a tick sequence as RhythmExtractor2013 reports it.
float tempoFromTicks(const std::vector<float>& ticks);

}  // namespace korvani::dsp
