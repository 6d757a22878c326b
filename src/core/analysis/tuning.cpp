// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "core/analysis/tuning.h"

#include "core/base/rounding.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace korvani {
namespace {

// Reduces frequency readings to one tuning on the 100-cent circle. Readings of two runs are merged
// by consistentTuning, summarizeTuning takes the weighted medoid of many such results, and
// referencePitch or practicalTuning turns a tuning into a pitch to use. Zero stands for "no
// reading" on the way, and summarizeTuning leaves such entries out.
constexpr double kReferenceA = 440;
constexpr double kMaxReadingGapCents = 5;
constexpr double kVariableSpreadCents = 10;

bool usable(double value) { return std::isfinite(value) && value > 0; }

double circleDistance(double a, double b) { return std::fabs(wrapCents(a - b)); }

}  // namespace

double cents(double frequency) { return 1200.0 * std::log2(frequency / kReferenceA); }

double wrapCents(double value) {
    // fmod keeps the sign of its dividend, so the inner result can be negative; adding 100 and
    // reducing again fixes that: −60 gives −10, then 90, then 40.
    return std::fmod(std::fmod(value + 50.0, 100.0) + 100.0, 100.0) - 50.0;
}

double finalTuning(const std::vector<double>& values) {
    if (values.empty() || !usable(values.back())) return 0;
    return values.back();
}

double consistentTuning(double first, double second) {
    if (!usable(first) || !usable(second)) return 0;
    const double gap = wrapCents(cents(second) - cents(first));
    if (std::fabs(gap) > kMaxReadingGapCents) return 0;
    // Dividing by 2400 rather than 1200 applies half the gap: a second reading 4 cents sharper
    // raises the first by 2 cents.
    return first * std::exp2(gap / 2400.0);
}

TuningSummary summarizeTuning(const std::vector<TuningMeasurement>& measurements) {
    std::vector<double> points;
    std::vector<double> weights;
    for (const TuningMeasurement& m : measurements) {
        if (!usable(m.frequency) || !usable(m.weight)) continue;
        points.push_back(wrapCents(cents(m.frequency)));
        weights.push_back(m.weight);
    }
    TuningSummary summary;
    if (points.empty()) return summary;

    std::size_t chosen = 0;
    double bestSum = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < points.size(); ++i) {
        double sum = 0;
        // A point's own weight makes the other candidates dearer: points 0 and 6 with weights 1
        // and 3 sum to 18 and 6, so 6 is chosen.
        for (std::size_t j = 0; j < points.size(); ++j) sum += circleDistance(points[i], points[j]) * weights[j];
        if (sum < bestSum) {
            bestSum = sum;
            chosen = i;
        }
    }
    double spread = 0;
    for (double p : points) spread = std::max(spread, circleDistance(p, points[chosen]));
    summary.tuningFrequency = kReferenceA * std::exp2(points[chosen] / 1200.0);
    summary.tuningSpreadCents = spread;
    summary.tuningVariable = spread > kVariableSpreadCents;
    return summary;
}

double practicalTuning(double frequency) {
    if (!usable(frequency)) return 0;
    // The distance is not wrapped here, so a tuning a semitone away is not shown as 440.
    if (std::fabs(cents(frequency)) <= kVariableSpreadCents + 1e-9) return kReferenceA;
    return roundHalfUp(frequency);
}

double referencePitch(const TuningSummary& local) {
    if (local.tuningVariable || local.tuningFrequency == 0) return kReferenceA;
    return local.tuningFrequency;
}

}  // namespace korvani
