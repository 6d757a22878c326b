// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-FileCopyrightText: 2006-2021 Music Technology Group, Universitat Pompeu Fabra
// SPDX-License-Identifier: AGPL-3.0-or-later
//
// Follows Essentia's PercivalEvaluatePulseTrains
// (src/algorithms/rhythm/percivalevaluatepulsetrains.cpp, AGPL-3.0) so that its results
// match; pulses past the end of the window read 0 instead of whatever memory follows.
#include "dsp/rhythm/percival_evaluate_pulse_trains.h"

#include "dsp/spectral/vector_math.h"

#include <algorithm>
#include <cmath>

namespace korvani::dsp {
namespace {

// Scores of one candidate lag over its phases: the highest phase score, and how widely the phase
// scores spread.
struct PulseScores {
    float magnitude = 0;
    float variance = 0;
};

// Needs a lag of at least 1, which the caller ensures. `perPhase` is scratch space, resized here
// for each lag so that one buffer serves all candidates.
PulseScores pulseTrains(std::span<const float> oss, int lag, std::vector<float>& perPhase) {
    const long size = static_cast<long>(oss.size());
    auto value = [&](long i) { return i < size ? oss[static_cast<size_t>(i)] : 0.0f; };
    perPhase.assign(static_cast<size_t>(lag), 0.0f);
    for (int phase = 0; phase < lag; ++phase) {
        float score = 0;
        // At b = 0 the three trains coincide, so the value at the phase itself counts 1 + 0.5 +
        // 0.5 = 2 times. The furthest pulse lies at phase + 6 * lag.
        for (int b = 0; b < 4; ++b) {
            score += value(phase + b * lag);
            score += static_cast<float>(0.5 * value(phase + b * lag * 2));
            // The product comes before the integer division, so odd lags round down: lag 5 gives
            // offsets 0, 7, 15 and 22.
            score += static_cast<float>(0.5 * value(phase + b * lag * 3 / 2));
        }
        perPhase[static_cast<size_t>(phase)] = score;
    }
    PulseScores out;
    out.magnitude = perPhase[argmax(perPhase)];
    out.variance = variance(perPhase, mean(perPhase));
    return out;
}

}  // namespace

int percivalEvaluatePulseTrains(std::span<const float> oss, std::span<const float> candidates) {
    if (candidates.empty()) return -1;
    const size_t n = candidates.size();
    std::vector<float> tempoScores(n, 0.0f), onsetScores(n, 0.0f), perPhase;
    for (size_t i = 0; i < n; ++i) {
        // Not a number (a peak of a correlation that overflowed) is no lag either.
        if (candidates[i] == 0 || !std::isfinite(candidates[i])) continue;
        const int lag = static_cast<int>(std::round(candidates[i]));
        if (lag <= 0) continue;
        const PulseScores s = pulseTrains(oss, lag, perPhase);
        tempoScores[i] = s.magnitude;
        onsetScores[i] = s.variance;
    }
    float tempoSum = 0;
    float onsetSum = 0;
    for (size_t i = 0; i < n; ++i) {
        tempoSum += tempoScores[i];
        onsetSum += onsetScores[i];
    }
    std::vector<float> combined(n);
    for (size_t i = 0; i < n; ++i) combined[i] = tempoScores[i] / tempoSum + onsetScores[i] / onsetSum;
    const size_t best = argmax(combined);
    if (!std::isfinite(candidates[best])) return -1;
    return static_cast<int>(std::round(candidates[best]));
}

}  // namespace korvani::dsp
