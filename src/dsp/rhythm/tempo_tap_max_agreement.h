#pragma once

#include <vector>

namespace korvani::dsp {

// Essentia's TempoTapMaxAgreement: picks, among several beat sequences, the one that agrees
// most with all others, agreement measured as the information gain of the beat error
// histogram (40 bins), ignoring the first 5 seconds. The mean agreement is the confidence
// (at most 5). J. Zapata, M. Davies and E. Gómez, "Multi-feature beat tracking",
// IEEE/ACM TASLP 22(4), 2014; Holzapfel et al. 2012 for the information gain.
struct MaxAgreement {
    std::vector<float> ticks;
    float confidence = 0;
};

// Every candidate must be ascending and non-negative (throws std::invalid_argument otherwise).
MaxAgreement tempoTapMaxAgreement(const std::vector<std::vector<float>>& candidates);

}  // namespace korvani::dsp
