#pragma once

#include <span>
#include <vector>

namespace korvani::dsp {

// Essentia's BeatTrackerMultiFeature (J. Zapata, M. Davies and E. Gómez, "Multi-feature beat
// tracking", IEEE/ACM TASLP 22(4), 2014): five onset detection functions (complex spectral
// difference, energy flux and mel flux on 2048/1024 frames upsampled twice; beat emphasis
// and information gain on 2048/512 frames), a Degara beat tracker on each, and the sequence
// that agrees most with the others. Expects 44100 Hz.
struct BeatTrackerMultiFeatureParams {
    int minTempo = 40;
    int maxTempo = 208;
};

struct BeatTrack {
    std::vector<float> ticks;  // seconds from the first sample
    float confidence = 0;      // at most 5
};

BeatTrack beatTrackerMultiFeature(std::span<const float> signal, const BeatTrackerMultiFeatureParams& params = {});

// The five candidate sequences before the selection, in the order complex, energy flux,
// mel flux, beat emphasis, information gain.
std::vector<std::vector<float>> beatCandidates(std::span<const float> signal, const BeatTrackerMultiFeatureParams& params = {});

}  // namespace korvani::dsp
