// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-FileCopyrightText: 2006-2021 Music Technology Group, Universitat Pompeu Fabra
// SPDX-License-Identifier: AGPL-3.0-or-later
//
// Follows Essentia's TempoTapMaxAgreement (src/algorithms/rhythm/tempotapmaxagreement.cpp,
// AGPL-3.0) step by step so that its results match, its truncated information scale included.
#include "dsp/rhythm/tempo_tap_max_agreement.h"

#include "dsp/spectral/vector_math.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace korvani::dsp {
namespace {

constexpr int kBins = 40;
constexpr float kMinTickTime = 5;

// Upper borders of the histogram bins over [-0.5, 0.5]: centres -0.5, then steps of 1/39
// from -0.5 + 1.5/39, then 0.5; borders halfway between. The centres are accumulated in
// single precision because that decides how many there are.
std::vector<float> binBorders() {
    std::vector<float> centres;
    centres.push_back(-0.5f);
    const float delta = static_cast<float>(1.0 / (kBins - 1));
    for (float bin = static_cast<float>(-0.5 + 1.5 * delta); bin <= 0.5 - 1.5 * delta; bin += delta) centres.push_back(bin);
    centres.push_back(0.5f);
    std::vector<float> borders;
    for (size_t i = 0; i + 1 < centres.size(); ++i) borders.push_back((centres[i] + centres[i + 1]) / 2);
    return borders;
}

size_t closestTick(const std::vector<float>& ticks, float x) {
    float best = -1;
    size_t j = 0;
    while (j < ticks.size()) {
        const float d = std::fabs(ticks[j] - x);
        if (best < 0 || d < best) best = d;
        else break;
        ++j;
    }
    return j - 1;
}

// Each tick of `b` relative to the nearest tick of `a`, in units of the surrounding beat
// interval of `a`.
std::vector<float> beatErrors(const std::vector<float>& a, const std::vector<float>& b) {
    std::vector<float> errors;
    errors.reserve(b.size());
    for (float t : b) {
        const size_t j = closestTick(a, t);
        const float error = t - a[j];
        float interval;
        if (j == 0) interval = 0.5f * (a[j + 1] - a[j]);
        else if (j == a.size() - 1) interval = 0.5f * (a[j] - a[j - 1]);
        else if (error < 0) interval = 0.5f * (a[j] - a[j - 1]);
        else interval = 0.5f * (a[j + 1] - a[j]);
        errors.push_back(0.5f * error / interval);
    }
    return errors;
}

float entropy(std::vector<float>& errors, const std::vector<float>& borders) {
    std::vector<float> counts(borders.size() + 1, 0.0f);
    for (float& e : errors) {
        // Wrapped into [-0.5, 0.5) like a phase; values below -0.5 stay there (fmod keeps the
        // sign) and land in the first bin.
        e = static_cast<float>(std::fmod(e + 0.5, 1.0) - 0.5);
        if (e >= borders.back()) {
            counts.back() += 1;
        } else {
            for (size_t b = 0; b < borders.size(); ++b)
                if (e < borders[b]) {
                    counts[b] += 1;
                    break;
                }
        }
    }
    // The last bin is the same phase as the first.
    counts.front() += counts.back();
    counts.pop_back();
    normalizeToSum(counts);
    float h = 0;
    for (float& c : counts) {
        if (c == 0) c = 1;
        h -= std::log2(c) * c;
    }
    return h;
}

float informationGain(const std::vector<float>& a, const std::vector<float>& b, const std::vector<float>& borders) {
    if (a.size() < 2 || b.size() < 2) return 0;
    std::vector<float> forward = beatErrors(a, b);
    std::vector<float> backward = beatErrors(b, a);
    const float worst = std::max(entropy(forward, borders), entropy(backward, borders));
    // The reference's own log2 template, called with the integer bin count, truncates
    // log2(40) to 5; the confidence scale (its documented ranges included) rests on that.
    constexpr float kMaxInformation = 5;
    return kMaxInformation - worst;
}

}  // namespace

MaxAgreement tempoTapMaxAgreement(const std::vector<std::vector<float>>& candidates) {
    for (const auto& ticks : candidates)
        for (size_t j = 0; j < ticks.size(); ++j) {
            if (ticks[j] < 0) throw std::invalid_argument("beat agreement: a tick lies before the start");
            if (j > 0 && ticks[j] <= ticks[j - 1])
                throw std::invalid_argument("beat agreement: ticks must rise strictly from one to the next");
        }
    MaxAgreement out;
    if (candidates.empty()) return out;

    static const std::vector<float> borders = binBorders();
    std::vector<std::vector<float>> trimmed;
    for (const auto& ticks : candidates) {
        const auto from = std::find_if(ticks.begin(), ticks.end(), [](float t) { return t >= kMinTickTime; });
        trimmed.emplace_back(from, ticks.end());
    }

    const size_t n = trimmed.size();
    std::vector<std::vector<float>> gain(n, std::vector<float>(n, 0.0f));
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j) gain[i][j] = informationGain(trimmed[i], trimmed[j], borders);

    std::vector<float> agreement;
    for (size_t i = 0; i < n; ++i) {
        std::vector<float> pairs;
        for (size_t j = i + 1; j < n; ++j) pairs.push_back(gain[i][j]);
        for (size_t j = 0; j < i; ++j) pairs.push_back(gain[j][i]);
        // A single candidate has nobody to agree with (the reference's mean of nothing).
        agreement.push_back(pairs.empty() ? 0.0f : mean(pairs));
    }
    const size_t chosen = argmax(agreement);
    out.ticks = candidates[chosen];
    out.confidence = mean(agreement);
    return out;
}

}  // namespace korvani::dsp
