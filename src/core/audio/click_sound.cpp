// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "core/audio/click_sound.h"

#include <cmath>

namespace korvani {

// Picks a click's pitch and peak by accent and computes its gain over time.
double clickFrequency(bool accented) { return accented ? kAccentFrequency : kBeatFrequency; }

double clickPeak(bool accented) { return accented ? kAccentPeak : kBeatPeak; }

double clickEnvelope(double seconds, double peak) {
    if (!(seconds >= 0) || seconds >= kClickLength) return 0;
    // Interpolates by ratio, which needs a floor above zero: halfway through the attack to 0.52
    // the gain is about 0.0072, the geometric mean.
    if (seconds < kClickAttack) return kClickFloor * std::pow(peak / kClickFloor, seconds / kClickAttack);
    if (seconds < kClickDecayEnd)
        return peak * std::pow(kClickFloor / peak, (seconds - kClickAttack) / (kClickDecayEnd - kClickAttack));
    return kClickFloor;
}

}  // namespace korvani
