// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "core/audio/beat_grid.h"

namespace korvani {

// Turns a tempo into beat spacing and finds bar starts; the periods divide by bpm, so
// gridTempoValid has to pass first.
bool gridTempoValid(double bpm) { return bpm >= 20.0 && bpm <= 400.0; }

double beatPeriodFrames(double rate, double bpm) { return rate * 60.0 / bpm; }

double beatPeriodSeconds(double bpm) { return 60.0 / bpm; }

bool isBarBeat(std::int64_t k) { return ((k % 4) + 4) % 4 == 0; }

}  // namespace korvani
