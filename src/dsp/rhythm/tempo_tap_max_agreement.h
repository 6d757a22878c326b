// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-FileCopyrightText: 2006-2021 Music Technology Group, Universitat Pompeu Fabra
// SPDX-License-Identifier: AGPL-3.0-or-later
//
// Follows Essentia's TempoTapMaxAgreement (src/algorithms/rhythm/tempotapmaxagreement.cpp,
// AGPL-3.0) step by step so that its results match, its truncated information scale included.
#pragma once

#include <vector>

namespace korvani::dsp {

// Picks, among several beat sequences, the one that agrees
// most with all others, agreement measured as the information gain of the beat error
// histogram (40 bins), ignoring the first 5 seconds. The mean agreement is the confidence
// (at most 5). J. Zapata, M. Davies and E. Gómez, "Multi-feature beat tracking",
// IEEE/ACM TASLP 22(4), 2014; Holzapfel et al. 2012 for the information gain.
struct MaxAgreement {
    std::vector<float> ticks;
    float confidence = 0;
};

// Every candidate must be non-negative and strictly ascending (std::invalid_argument
// otherwise).
MaxAgreement tempoTapMaxAgreement(const std::vector<std::vector<float>>& candidates);

}  // namespace korvani::dsp
