#pragma once

#include <span>
#include <vector>

namespace korvani::dsp {

// Essentia's TempoTapDegara: beat positions from one onset detection function. The beat
// period is tracked over 6-second windows (hop 1.5 s) by M. Davies' comb-filtered
// autocorrelation with a Rayleigh tempo preference and a Viterbi path (Davies & Plumbley
// 2007); the beats themselves are decoded with the probabilistic model of N. Degara et al.,
// "Reliability-informed beat tracking of musical signals", IEEE TASLP 20(1), 2012.
struct TempoTapDegaraParams {
    double sampleRateOdf = 44100.0 / 512;  // detection values per second
    int resample = 1;                      // linear upsampling factor of the detection function, 1 to 4
    int minTempo = 40;
    int maxTempo = 208;
};

class TempoTapDegara {
public:
    explicit TempoTapDegara(const TempoTapDegaraParams& params);

    // Beat times in seconds from the first detection value; empty for no detections.
    // Detection values must be non-negative.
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
