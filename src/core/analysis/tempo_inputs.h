// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <QStringList>

#include <cmath>
#include <vector>

namespace korvani {

// What the analysis job measures per tempo section (tempo_sections.h) before anything is
// decided. Times are seconds from the start of the analysed signal.

// One section's beat-tracker run. Record one per section whose tracker ran without
// failing, even when its bpm is not usable (0, NaN): the summary filters those out.
struct BeatTrackerSection {
    double bpm = 0;
    double confidence = 0;  // NaN when the tracker gave none (counts as 0)
    double start = 0;
    double end = 0;
    // Beat positions already shifted by the section's start, so they are seconds from the
    // start of the whole signal; empty when the tracker gave none.
    std::vector<double> ticks;
};

// One section's second-method run (it has no confidence). Record it only when its bpm is
// finite and positive.
struct SecondMethodSection {
    double bpm = 0;
    double start = 0;
    double end = 0;
};

// The whole tempo stage as measured: `segments` sections were analysed; the lists hold the
// runs that did not fail, in section order, and `tempoErrors` the failure texts of those
// that did, in the order they occurred.
struct TempoStageOutcome {
    int segments = 0;
    std::vector<BeatTrackerSection> beatTracker;
    std::vector<SecondMethodSection> secondMethod;
    QStringList tempoErrors;
};

inline bool isValidTempo(double bpm) { return std::isfinite(bpm) && bpm > 0; }

}  // namespace korvani
