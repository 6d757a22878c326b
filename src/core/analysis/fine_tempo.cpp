// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "core/analysis/fine_tempo.h"

#include "core/base/rounding.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace korvani {
namespace {

constexpr std::size_t kMinBeats = 32;
constexpr double kMinSpanSeconds = 20;
constexpr double kSearchBpm = 2.5;
constexpr double kStepBpm = 0.01;
constexpr double kSameRate = 0.06;  // a section within 6 % of the raw tempo ticks at its rate
// What counts as strong: on a steady track the beat tracker's ticks, quantised to its 11.6 ms
// onset frames, keep a coherence above 0.95; a section that tracked the off-beat or drifted
// pulls it below.
constexpr double kMinOfferStrength = 0.8;
constexpr double kMinOfferDifference = 0.5;

double coherence(const std::vector<double>& ticks, double bpm) {
    const double radiansPerSecond = 2 * std::numbers::pi * bpm / 60.0;
    double re = 0, im = 0;
    for (double t : ticks) {
        re += std::cos(radiansPerSecond * t);
        im += std::sin(radiansPerSecond * t);
    }
    return std::hypot(re, im) / static_cast<double>(ticks.size());
}

// The least-squares period of the ticks numbered on the grid of `bpm`; ticks more than a
// quarter beat off that grid are left out (a doubled or missed tick, a stray onset).
std::optional<double> refinedBpm(const std::vector<double>& ticks, double bpm) {
    const double period = 60.0 / bpm;
    const double radiansPerSecond = 2 * std::numbers::pi / period;
    double re = 0, im = 0;
    for (double t : ticks) {
        re += std::cos(radiansPerSecond * t);
        im += std::sin(radiansPerSecond * t);
    }
    const double phase = std::atan2(im, re) / radiansPerSecond;  // a beat lies at phase + k·period
    double n = 0, sk = 0, st = 0, skk = 0, skt = 0;
    for (double t : ticks) {
        const double k = std::round((t - phase) / period);
        if (std::fabs(t - phase - k * period) > period / 4) continue;
        n += 1;
        sk += k;
        st += t;
        skk += k * k;
        skt += k * t;
    }
    const double denominator = n * skk - sk * sk;
    if (n < static_cast<double>(kMinBeats) || denominator <= 0) return std::nullopt;
    const double fitted = (n * skt - sk * st) / denominator;
    if (!(fitted > 0)) return std::nullopt;
    return 60.0 / fitted;
}

// The tempo the card offers: the whole number, or the half, when the fit lies that close to
// one (as the practical tempo would be typed), else the fit itself.
double offeredBpm(double fine) {
    const double whole = roundHalfUp(fine);
    if (std::fabs(fine - whole) <= 0.15) return whole;
    const double half = std::floor(fine) + 0.5;
    if (std::fabs(fine - half) <= 0.1) return half;
    return static_cast<double>(roundToHundredths(fine)) / 100.0;
}

}  // namespace

std::optional<FineTempo> measureFineTempo(const std::vector<BeatTrackerSection>& sections, double rawBpm,
                                          double practicalBpm) {
    if (!isValidTempo(rawBpm)) return std::nullopt;
    std::vector<double> ticks;
    for (const BeatTrackerSection& section : sections) {
        if (!isValidTempo(section.bpm) || std::fabs(section.bpm / rawBpm - 1) > kSameRate) continue;
        for (double t : section.ticks)
            if (std::isfinite(t)) ticks.push_back(t);
    }
    std::sort(ticks.begin(), ticks.end());
    if (ticks.size() < kMinBeats || ticks.back() - ticks.front() < kMinSpanSeconds) return std::nullopt;

    double best = rawBpm;
    double bestCoherence = -1;
    const int steps = static_cast<int>(std::round(2 * kSearchBpm / kStepBpm));
    for (int i = 0; i <= steps; ++i) {
        const double bpm = rawBpm - kSearchBpm + i * kStepBpm;
        if (bpm <= 0) continue;
        const double c = coherence(ticks, bpm);
        if (c > bestCoherence) {
            bestCoherence = c;
            best = bpm;
        }
    }
    const double fine = refinedBpm(ticks, best).value_or(best);
    FineTempo result;
    result.bpm = static_cast<double>(roundToHundredths(fine)) / 100.0;
    result.strength = coherence(ticks, fine);
    result.beats = static_cast<int>(ticks.size());
    const double offer = offeredBpm(fine);
    if (result.strength >= kMinOfferStrength && std::fabs(offer - practicalBpm) >= kMinOfferDifference)
        result.offer = offer;
    return result;
}

}  // namespace korvani
