// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-FileCopyrightText: 2006-2021 Music Technology Group, Universitat Pompeu Fabra
// SPDX-License-Identifier: AGPL-3.0-or-later
//
// Follows Essentia's BeatTrackerMultiFeature
// (src/algorithms/rhythm/beattrackermultifeature.cpp, AGPL-3.0) so that its results match;
// the noise its frame cutter adds to silent frames comes from a fixed seed here, so runs repeat.
#pragma once

#include <span>
#include <vector>

namespace korvani::dsp {

// Multi-feature beat tracking (J. Zapata, M. Davies and E. Gómez, "Multi-feature beat
// tracking", IEEE/ACM TASLP 22(4), 2014): five onset detection functions (complex spectral
// difference, energy flux and mel flux on 2048/1024 frames upsampled twice; beat emphasis
// and information gain on 2048/512 frames), a Degara beat tracker on each, and the sequence
// that agrees most with the others. Expects 44100 Hz. Throws std::invalid_argument for a
// tempo range outside TempoTapDegara's.
//
// The analysis's tempo range; the reference's default stops at 208 BPM.
struct BeatTrackerMultiFeatureParams {
    int minTempo = 40;   // BPM, 40 to 180
    int maxTempo = 240;  // BPM, 60 to 250, at least minTempo + 20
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
