// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-FileCopyrightText: 2006-2021 Music Technology Group, Universitat Pompeu Fabra
// SPDX-License-Identifier: AGPL-3.0-or-later
//
// Follows Essentia's TempoTapDegara (src/algorithms/rhythm/tempotapdegara.cpp, AGPL-3.0)
// step by step so that its results match; the tie-breaking noise comes from a generator of
// our own with a fixed seed, and the beat decoder keeps only the two possible transitions.
#pragma once

#include <span>
#include <vector>

namespace korvani::dsp {

// Beat positions from one onset detection function. The beat
// period is tracked over 6-second windows (hop 1.5 s) by M. Davies' comb-filtered
// autocorrelation with a Rayleigh tempo preference and a Viterbi path (Davies & Plumbley
// 2007); the beats themselves are decoded with the probabilistic model of N. Degara et al.,
// "Reliability-informed beat tracking of musical signals", IEEE TASLP 20(1), 2012.
// The reference's defaults (the beat tracker sets every field).
struct TempoTapDegaraParams {
    double sampleRateOdf = 44100.0 / 512;  // >= 4 detection values per second
    int resample = 1;                      // 1 to 4: linear upsampling of the detection function
    int minTempo = 40;                     // BPM, 40 to 180
    int maxTempo = 208;                    // BPM, 60 to 250, at least minTempo + 20
};

// Throws std::invalid_argument for parameters outside their ranges.
class TempoTapDegara {
public:
    explicit TempoTapDegara(const TempoTapDegaraParams& params);

    // Beat times in seconds from the first detection value; empty for no detections.
    // A detection value below 0 is refused (std::invalid_argument).
    std::vector<float> compute(std::span<const float> detections) const;

private:
    void beatPeriods(std::vector<float> detections, std::vector<float>& periods, std::vector<float>& periodEnds) const;
    std::vector<int> periodPath(const std::vector<std::vector<float>>& observations) const;
    std::vector<float> decodeBeats(std::vector<float>& detections, const std::vector<float>& periods,
                                   const std::vector<float>& periodEnds) const;

    int resample_;
    float sampleRateOdf_;
    float hopDuration_;
    float resolution_;
    int frameSize_;
    int hopSize_;
    int smoothingHalfSize_;
    int periodMinIndex_;
    int periodMaxIndex_;
    int periodMinUserIndex_;
    int periodMaxUserIndex_;
    std::vector<float> tempoWeights_;
    std::vector<float> periodTransitions_;  // hopSize × hopSize, row-major
};

}  // namespace korvani::dsp
