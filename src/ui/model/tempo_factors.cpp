// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "ui/model/tempo_factors.h"

#include "ui/model/model_texts.h"

namespace korvani {

const std::array<TempoFactor, 4>& tempoFactors() {
    // Octave errors first, as the analysis most often makes them; then the triplet-feel pair
    // (a house groove felt at 90 that is really 135, and the other way round).
    static const std::array<TempoFactor, 4> factors = {{
        {"half", QStringLiteral("½"), texts::halfTempo, 1, 2, 0},
        {"double", QStringLiteral("×2"), texts::doubleTempo, 2, 1, 0},
        {"two-thirds", QStringLiteral("×2/3"), texts::twoThirdsTempo, 2, 3, 1},
        {"three-halves", QStringLiteral("×3/2"), texts::threeHalvesTempo, 3, 2, 1},
    }};
    return factors;
}

const std::array<QString (*)(), 2>& tempoFactorGroups() {
    static const std::array<QString (*)(), 2> groups = {texts::halveOrDouble, texts::thirdsGroup};
    return groups;
}

}  // namespace korvani
