// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-FileCopyrightText: 2006-2021 Music Technology Group, Universitat Pompeu Fabra
// SPDX-License-Identifier: AGPL-3.0-or-later
//
// Follows Essentia's PercivalEnhanceHarmonics
// (src/algorithms/rhythm/percivalenhanceharmonics.cpp, AGPL-3.0) so that its results match.
#pragma once

#include <vector>

namespace korvani::dsp {

// Harmonic enhancement of an autocorrelation (Percival & Tzanetakis 2014, "Streamlined
// tempo estimation based on autocorrelation and cross-correlation with pulses", IEEE/ACM
// TASLP 22(12)): adds the autocorrelation at twice and four times each lag to the first quarter,
// so lags whose multiples are also periodic stand out.
void percivalEnhanceHarmonics(std::vector<float>& autocorrelation);

}  // namespace korvani::dsp
