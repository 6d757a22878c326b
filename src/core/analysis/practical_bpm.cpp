// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "core/analysis/practical_bpm.h"

#include "core/base/rounding.h"
#include "core/analysis/tempo_sections.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace korvani {
namespace {

// Picks a whole or half BPM near a raw tempo by testing how well beat ticks fit a regular grid.
// Sections with too few ticks or too short a span are left out; the remaining ones give an error
// for the floor, the ceiling and the half between them. The better whole number is settled first,
// and the half must then beat it by clear limits, both in the median over sections and in enough
// single sections.
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr std::size_t kMinTicks = 16;
constexpr double kMinTickSpanSeconds = 8;
constexpr double kMinGainSeconds = 0.008;
constexpr double kMaxErrorRatio = 0.75;
constexpr double kMaxHalfDistance = 0.35;

// Signed distance to the nearest grid line: 1.3 with period 0.5 is 2.6 periods, rounds to 3 and
// gives -0.2.
double wrapToGrid(double value, double period) {
    return value - roundHalfUp(value / period) * period;
}

double medianError(const std::vector<std::vector<double>>& usable, double bpm) {
    if (usable.empty()) return kInfinity;
    std::vector<double> errors;
    for (const auto& ticks : usable) errors.push_back(gridError(ticks, bpm));
    return median(std::move(errors));
}

// Both limits must hold: 0.020 s against 0.030 s passes, while 0.025 s against 0.030 s gains too
// little. Two infinite errors subtract to NaN, which fails the comparison.
bool clearlyBetter(double better, double worse) {
    return worse - better >= kMinGainSeconds && better <= kMaxErrorRatio * worse;
}

}  // namespace

double gridError(const std::vector<double>& ticks, double bpm) {
    if (ticks.empty() || !isValidTempo(bpm)) return kInfinity;
    const double period = 60.0 / bpm;
    const double first = ticks.front();
    std::vector<double> residuals;
    for (double t : ticks) residuals.push_back(wrapToGrid(t - first, period));
    const double phase = median(residuals);
    std::vector<double> distances;
    // Wrapped a second time because residual and phase can sit on opposite sides of a grid line:
    // at period 0.5, -0.24 minus 0.24 is -0.48, which is really only 0.02 away.
    for (double r : residuals) distances.push_back(std::fabs(wrapToGrid(r - phase, period)));
    return median(std::move(distances));
}

PracticalBpm choosePracticalBpm(double raw, const std::vector<BeatTrackerSection>& sections) {
    PracticalBpm practical;
    practical.rawBpm = raw;
    if (!isValidTempo(raw)) return practical;

    std::vector<std::vector<double>> usable;
    for (const BeatTrackerSection& section : sections) {
        std::vector<double> ticks;
        for (double t : section.ticks)
            if (std::isfinite(t)) ticks.push_back(t);
        // The span test below and gridError's origin both take the front element as the earliest
        // tick.
        std::sort(ticks.begin(), ticks.end());
        if (ticks.size() >= kMinTicks && ticks.back() - ticks.front() >= kMinTickSpanSeconds)
            usable.push_back(std::move(ticks));
    }

    std::vector<double> wholes;
    // A raw tempo of 0.4 drops the floor 0 but keeps 1, so wholes is never empty; a whole raw
    // tempo yields one entry.
    for (double w : {std::floor(raw), std::ceil(raw)})
        if (w >= 1 && std::find(wholes.begin(), wholes.end(), w) == wholes.end()) wholes.push_back(w);

    // Candidates are tried floor first, so a strict comparison keeps the floor on a full tie.
    double choice = wholes.front();
    double choiceError = medianError(usable, choice);
    for (std::size_t i = 1; i < wholes.size(); ++i) {
        const double error = medianError(usable, wholes[i]);
        // Without usable sections both errors are infinite and compare equal, so nearness decides:
        // 127.6 gives 128.
        const bool lower = error < choiceError;
        const bool tiedButNearer =
            error == choiceError && std::fabs(wholes[i] - raw) < std::fabs(choice - raw);
        if (lower || tiedButNearer) {
            choice = wholes[i];
            choiceError = error;
        }
    }

    const double half = std::floor(raw) + 0.5;
    const double halfError = medianError(usable, half);
    int supporting = 0;
    for (const auto& ticks : usable) {
        double bestWhole = kInfinity;
        for (double w : wholes) bestWhole = std::min(bestWhole, gridError(ticks, w));
        // The half has to beat the whole number that suits this section best, which may differ
        // from the overall choice.
        if (clearlyBetter(gridError(ticks, half), bestWhole)) ++supporting;
    }
    const auto usableCount = static_cast<int>(usable.size());
    // The two-thirds share is tested in integers to avoid rounding: 2 of 3 passes with 6 >= 6, 1
    // of 2 fails with 3 < 4.
    const bool justified = usableCount >= 1 && std::fabs(half - raw) <= kMaxHalfDistance &&
                           clearlyBetter(halfError, choiceError) && supporting * 3 >= usableCount * 2;

    practical.bpm = justified ? half : choice;
    practical.halfBpmJustified = justified;
    practical.tempoGridEvidence = TempoGridEvidence{usableCount, choice, choiceError, half, halfError, supporting};
    return practical;
}

}  // namespace korvani
