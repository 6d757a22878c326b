// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "core/analysis/analysis_result.h"

#include <vector>

namespace korvani {

// Tuning is read on the 100-cent circle around A = 440 Hz: a reference a semitone away is
// the same point, and +49 and −49 cents are 2 cents apart.

// 1200 × log2(frequency / 440).
double cents(double frequency);

// Maps a cent value onto the circle, −50 included to +50 excluded.
double wrapCents(double value);

// One tuning reading with its weight (seconds of audible signal in its window).
struct TuningMeasurement {
    double frequency = 0;
    double weight = 0;
};

// The estimate over a whole window: the last value of the extractor's per-frame output
// (earlier values are partial), or 0 when it is missing, not finite or not positive.
double finalTuning(const std::vector<double>& values);

// Two readings of one window at different resolutions (narrow, then wide frames) give a
// measurement only when they lie within 5 cents on the circle: the point halfway between
// them. 0 otherwise, or when either reading is not finite and positive.
double consistentTuning(double first, double second);

// The weighted medoid of the usable measurements on the circle (earlier wins a tie), with
// the largest distance of any measurement from it as spread; variable above 10 cents.
// Nothing usable gives 0 Hz, no spread and not variable.
TuningSummary summarizeTuning(const std::vector<TuningMeasurement>& measurements);

// The tuning to show, in whole hertz: 440 within 10 cents of it, otherwise the frequency
// rounded; 0 for a frequency that is not finite and positive.
double practicalTuning(double frequency);

// The reference pitch a section's chroma and key detection use: its own tuning when that
// is measured and steady, 440 Hz otherwise.
double referencePitch(const TuningSummary& local);

}  // namespace korvani
