// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "ui/model/tempo_factors.h"

#include "core/base/rounding.h"
#include "session/track.h"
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

std::optional<FineTempoChip> fineTempoChip(const Track& track) {
    if (isBusy(track) || !track.result || !track.result->fineTempo || !track.result->fineTempo->offer) return std::nullopt;
    const double offer = *track.result->fineTempo->offer;
    if (!tempoValid(offer) || track.bpm == offer) return std::nullopt;
    return FineTempoChip{shown(texts::fineMeasurement(formatTwoDecimals(offer))), offer};
}

}  // namespace korvani
