// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-FileCopyrightText: 2006-2021 Music Technology Group, Universitat Pompeu Fabra
// SPDX-License-Identifier: AGPL-3.0-or-later
//
// Follows Essentia's PercivalEnhanceHarmonics
// (src/algorithms/rhythm/percivalenhanceharmonics.cpp, AGPL-3.0) so that its results match.
#include "dsp/rhythm/percival_enhance_harmonics.h"

#include <cstddef>

namespace korvani::dsp {

void percivalEnhanceHarmonics(std::vector<float>& a) {
    // In place and in ascending order: index i reads 2i and 4i, which are not yet changed
    // except at i = 0, where all three are the same value (tripled, as in the reference).
    const std::size_t quarter = a.size() / 4;
    for (std::size_t i = 0; i < quarter; ++i) a[i] += a[2 * i] + a[4 * i];
}

}  // namespace korvani::dsp
