// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-FileCopyrightText: 2006-2021 Music Technology Group, Universitat Pompeu Fabra
// SPDX-License-Identifier: AGPL-3.0-or-later
//
// Follows Essentia's TempoTapDegara (src/algorithms/rhythm/tempotapdegara.cpp, AGPL-3.0)
// step by step so that its results match; the tie-breaking noise comes from a generator of
// our own with a fixed seed, and the beat decoder keeps only the two possible transitions.
#include "dsp/rhythm/tempo_tap_degara.h"

#include "dsp/rhythm/adaptive_threshold.h"
#include "dsp/rhythm/autocorrelation.h"
#include "dsp/spectral/frame_cutter.h"
#include "dsp/spectral/vector_math.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <numbers>
#include <stdexcept>

namespace korvani::dsp {
namespace {

constexpr double kFrameDuration = 5.944308390022676;  // 512 detection values at 44100 / 512
constexpr int kCombs = 4;
constexpr float kAlpha = 0.5f;      // weight of the transition against the observation
constexpr float kSigmaIbi = 0.025f;  // deviation of the inter-beat interval, seconds

// Gaussian over ±4 deviations, centre in the middle, values below 1e-12 set to 0.
std::vector<float> gaussianPdf(float deviation, float step, float scale) {
    const int size = 2 * static_cast<int>(std::ceil(4 * deviation / step)) + 1;
    const int mean = size / 2;
    std::vector<float> g(static_cast<size_t>(size));
    const float term1 = static_cast<float>(1.0 / (deviation * std::sqrt(2 * std::numbers::pi)));
    const float term2 = static_cast<float>(-2 * std::pow(deviation, 2));
    for (int i = 0; i <= mean; ++i) {
        float v = static_cast<float>(term1 * std::exp(std::pow(static_cast<float>(i - mean) * step, 2) / term2) * scale);
        if (v < 1e-12f) v = 0;
        g[static_cast<size_t>(i)] = g[static_cast<size_t>(size - 1 - i)] = v;
    }
    return g;
}

// The reference breaks ties in the period observations with uniform noise from the C
// library's rand(). We draw the same amount of noise from a generator of our own, seeded the
// same way for every run, so the result does not depend on what ran before.
class TieBreakNoise {
public:
    float next() {
        state_ = state_ * 6364136223846793005ULL + 1;
        return static_cast<float>(static_cast<double>(state_ >> 33) / 2147483647.0);
    }

private:
    std::uint64_t state_ = 0;
};

const TempoTapDegaraParams& checked(const TempoTapDegaraParams& p) {
    if (p.resample < 1 || p.resample > 4) throw std::invalid_argument("beat tracker: upsampling must be 1 to 4 times");
    if (!(p.sampleRateOdf >= 4)) throw std::invalid_argument("beat tracker: needs at least 4 detection values a second");
    if (p.minTempo < 40 || p.minTempo > 180 || p.maxTempo < 60 || p.maxTempo > 250 || p.maxTempo < p.minTempo + 20)
        throw std::invalid_argument("beat tracker: the tempo range must lie within 40 to 250 BPM and span at least 20 BPM");
    return p;
}

}  // namespace

TempoTapDegara::TempoTapDegara(const TempoTapDegaraParams& params) : resample_(checked(params).resample) {
    sampleRateOdf_ = static_cast<float>(params.sampleRateOdf) * static_cast<float>(resample_);
    hopDuration_ = static_cast<float>(kFrameDuration / kCombs);
    frameSize_ = static_cast<int>(std::round(kFrameDuration * sampleRateOdf_));
    hopSize_ = frameSize_ / kCombs;
    smoothingHalfSize_ = static_cast<int>(std::floor(0.1 * sampleRateOdf_));

    // Rayleigh tempo preference peaking at 120 BPM.
    const float rayleigh = static_cast<float>(std::pow(std::round(60 * sampleRateOdf_ / 120), 2));
    tempoWeights_.resize(static_cast<size_t>(hopSize_));
    for (int i = 0; i < hopSize_; ++i) {
        const int tau = i + 1;
        tempoWeights_[static_cast<size_t>(i)] =
            static_cast<float>(static_cast<float>(tau) / rayleigh * std::exp(-0.5 * tau * tau / rayleigh));
    }
    normalizeToSumIfNonNegative(tempoWeights_);

    periodMinIndex_ = kCombs - 1;
    periodMaxIndex_ = (frameSize_ - (kCombs - 1)) / kCombs - 1;
    periodMaxUserIndex_ = std::min(hopSize_ - 1, static_cast<int>(std::ceil(60.0 / params.minTempo * sampleRateOdf_)) - 1);
    periodMinUserIndex_ = std::min(hopSize_ - 1, static_cast<int>(std::floor(60.0 / params.maxTempo * sampleRateOdf_)) - 1);

    // Period-to-period transitions: a Gaussian (deviation 8 periods at the default rate)
    // around the current period, limited to periods 28 to 108.
    periodTransitions_.assign(static_cast<size_t>(hopSize_) * static_cast<size_t>(hopSize_), 0.0f);
    const float scale = static_cast<float>(sampleRateOdf_ / (44100.0 / 512));
    const std::vector<float> g = gaussianPdf(8 * scale, 1.0f, 1.0f);
    const int minIndex = static_cast<int>(std::floor(28 * scale)) - 1;
    const int maxIndex = std::min(hopSize_ - 1, static_cast<int>(std::ceil(108 * scale)) - 1);
    const int mean = static_cast<int>(g.size()) / 2;
    for (int i = minIndex; i <= maxIndex; ++i)
        for (int j = i - mean; j <= i + mean; ++j)
            if (j >= minIndex && j <= maxIndex)
                periodTransitions_[static_cast<size_t>(i) * static_cast<size_t>(hopSize_) + static_cast<size_t>(j)] =
                    g[static_cast<size_t>(j - (i - mean))];

    resolution_ = static_cast<float>(1.0 / sampleRateOdf_);
}

std::vector<float> TempoTapDegara::compute(std::span<const float> input) const {
    for (float v : input)
        if (v < 0) throw std::invalid_argument("beat tracker: a detection function cannot go below 0");
    if (input.empty()) return {};

    std::vector<float> detections(input.begin(), input.end());
    normalizeToMax(detections);

    if (resample_ > 1 && detections.size() > 1) {
        std::vector<float> fine((detections.size() - 1) * static_cast<size_t>(resample_) + 1, 0.0f);
        for (size_t i = 0; i + 1 < detections.size(); ++i) {
            const float delta = (detections[i + 1] - detections[i]) / static_cast<float>(resample_);
            for (int j = 0; j < resample_; ++j)
                fine[i * static_cast<size_t>(resample_) + static_cast<size_t>(j)] = detections[i] + delta * static_cast<float>(j);
        }
        fine.back() = detections.back();
        detections.swap(fine);
    }

    std::vector<float> periods, periodEnds;
    beatPeriods(detections, periods, periodEnds);
    return decodeBeats(detections, periods, periodEnds);
}

void TempoTapDegara::beatPeriods(std::vector<float> detections, std::vector<float>& periods,
                                 std::vector<float>& periodEnds) const {
    const int filterSize = 2 * smoothingHalfSize_ + 1;
    AdaptiveThreshold({.halfSize = smoothingHalfSize_, .filterSize = filterSize}).apply(detections);
    // Only the first periods of a comb output would see values from before its padded start,
    // and those lie below the slowest allowed period and are zeroed after thresholding.
    AdaptiveThreshold periodThreshold({.halfSize = 8, .filterSize = filterSize});

    std::vector<std::vector<float>> observations;
    float observationsMax = 0;
    FrameCutter cutter(detections, {.frameSize = frameSize_, .hopSize = hopSize_, .startFromZero = true});
    AutoCorrelation acf({.unbiased = true});
    std::vector<float> frame, correlation;
    while (cutter.next(frame)) {
        acf.compute(frame, correlation);
        std::vector<float> weighted(static_cast<size_t>(hopSize_), 0.0f);
        // Comb over four metrical levels; each tooth is as wide as its multiple needs and
        // scaled down by that width.
        for (int comb = 1; comb <= kCombs; ++comb) {
            const int width = 2 * comb - 1;
            for (int region = 1 - comb; region <= comb - 1; ++region)
                for (int period = periodMinIndex_; period <= periodMaxIndex_; ++period)
                    weighted[static_cast<size_t>(period)] += tempoWeights_[static_cast<size_t>(period)] *
                                                             correlation[static_cast<size_t>((period + 1) * comb - 1 + region)] /
                                                             static_cast<float>(width);
        }
        periodThreshold.apply(weighted);
        std::fill(weighted.begin(), weighted.begin() + periodMinUserIndex_ + 1, 0.0f);
        std::fill(weighted.begin() + periodMaxUserIndex_ + 1, weighted.end(), 0.0f);
        normalizeToSumIfNonNegative(weighted);
        observationsMax = std::max(observationsMax, weighted[argmax(weighted)]);
        observations.push_back(std::move(weighted));
    }

    TieBreakNoise noise;
    for (auto& row : observations)
        for (float& v : row) v += static_cast<float>(0.0001 * observationsMax * noise.next());

    const std::vector<int> path = periodPath(observations);
    for (size_t t = 0; t < path.size(); ++t) {
        periods.push_back(static_cast<float>(path[t] + 1) / sampleRateOdf_);
        periodEnds.push_back(static_cast<float>(t + 1) * hopDuration_);
    }
}

std::vector<int> TempoTapDegara::periodPath(const std::vector<std::vector<float>>& observations) const {
    const size_t frames = observations.size();
    const size_t n = tempoWeights_.size();
    std::vector<float> delta(n), next(n), candidates(n);
    std::vector<std::vector<int>> predecessor(frames, std::vector<int>(n, 0));

    for (size_t i = 0; i < n; ++i) delta[i] = tempoWeights_[i] * observations[0][i];
    normalizeToSumIfNonNegative(delta);
    for (size_t t = 1; t < frames; ++t) {
        for (size_t j = 0; j < n; ++j) {
            const float* transitions = periodTransitions_.data() + j * n;
            for (size_t i = 0; i < n; ++i) candidates[i] = delta[i] * transitions[i];
            const size_t best = argmax(candidates);
            next[j] = candidates[best] * observations[t][j];
            predecessor[t][j] = static_cast<int>(best);
        }
        normalizeToSumIfNonNegative(next);
        delta.swap(next);
    }

    std::vector<int> path(frames);
    path.back() = static_cast<int>(argmax(delta));
    for (size_t t = frames - 1; t > 0; --t) path[t - 1] = predecessor[t][static_cast<size_t>(path[t])];
    return path;
}

std::vector<float> TempoTapDegara::decodeBeats(std::vector<float>& detections, const std::vector<float>& periods,
                                               const std::vector<float>& periodEnds) const {
    for (float& v : detections)
        if (v == 0) v = std::numeric_limits<float>::epsilon();

    // One state per possible time since the last beat, up to the longest period plus three
    // deviations (counted in single precision like the reference, which fixes the count).
    const float periodMax = *std::max_element(periods.begin(), periods.end());
    const float ibiMax = periodMax + 3 * kSigmaIbi;
    int states = 0;
    for (float t = resolution_; t <= ibiMax; t += resolution_) ++states;
    if (states < 1) return {};

    // Per beat period, the log transition weights out of each state: to the beat state
    // (toBeat) or on to the next state (onward). Only these two are ever possible.
    struct Transitions {
        std::vector<float> toBeat, onward;
    };
    std::map<float, Transitions> byPeriod;
    const std::vector<float> g = gaussianPdf(kSigmaIbi, resolution_, static_cast<float>(0.01 / resample_));
    std::vector<float> ibiPdf(static_cast<size_t>(states));
    for (float period : periods) {
        if (byPeriod.count(period)) continue;
        const int shift = static_cast<int>(g.size()) / 2 - static_cast<int>(std::round(period / resolution_ - 1));
        for (int j = 0; j < states; ++j) {
            const int at = j + shift;
            ibiPdf[static_cast<size_t>(j)] = at < 0 || at >= static_cast<int>(g.size()) ? 0.0f : g[static_cast<size_t>(at)];
        }
        // Hazard of a beat after j states, given none before: pdf(j) / Π(1 − hazard(k)),
        // the product taken as a running sum of logs in the reference's order.
        std::vector<float> toBeat(static_cast<size_t>(states)), onward(static_cast<size_t>(states), 0.0f);
        toBeat[0] = ibiPdf[0];
        if (states > 1) onward[0] = 1 - toBeat[0];
        float logSurvival = 0;
        for (int i = 1; i < states; ++i) {
            logSurvival += std::log(onward[static_cast<size_t>(i - 1)]);
            float p = std::exp(std::log(ibiPdf[static_cast<size_t>(i)]) - logSurvival);
            if (p < 0) p = 0;
            else if (p > 1) p = 1;
            toBeat[static_cast<size_t>(i)] = p;
            if (i + 1 < states) onward[static_cast<size_t>(i)] = 1 - p;
        }
        for (float& p : toBeat) p = std::log(p) * kAlpha;
        for (float& p : onward) p = std::log(p) * kAlpha;
        byPeriod.emplace(period, Transitions{std::move(toBeat), std::move(onward)});
    }

    // Observation log-likelihoods: the detection value as the probability of a beat.
    const size_t frames = detections.size();
    std::vector<float> beat(frames), noBeat(frames);
    for (size_t i = 0; i < frames; ++i) {
        const float p = static_cast<float>(0.99 * detections[i]);
        beat[i] = (1 - kAlpha) * std::log(p);
        noBeat[i] = (1 - kAlpha) * std::log(1 - p);
    }

    const float kMax = std::numeric_limits<float>::max();
    std::vector<float> cost(static_cast<size_t>(states), kMax), previous;
    cost[0] = 0;
    std::vector<int> bestIntoBeat(frames);
    size_t periodIndex = 0;
    for (size_t t = 0; t < frames; ++t) {
        previous = cost;
        const Transitions& tr = byPeriod.at(periods[periodIndex]);
        int best = 0;
        float bestPath = previous[0] - tr.toBeat[0];
        for (int i = 1; i < states; ++i) {
            const float d = previous[static_cast<size_t>(i)] - tr.toBeat[static_cast<size_t>(i)];
            if (d < bestPath) {
                bestPath = d;
                best = i;
            }
        }
        bestIntoBeat[t] = bestPath == kMax ? -1 : best;
        cost[0] = -beat[t] + bestPath;
        for (int s = 1; s < states; ++s)
            cost[static_cast<size_t>(s)] =
                previous[static_cast<size_t>(s - 1)] - tr.onward[static_cast<size_t>(s - 1)] - noBeat[t];

        if (t + 1 < frames) {
            const float now = static_cast<float>(t + 1) * resolution_;
            for (size_t i = periodIndex + 1; i < periodEnds.size() && periodEnds[i] <= now; ++i) periodIndex = i;
        }
    }

    std::vector<float> ticks;
    int state = static_cast<int>(std::min_element(cost.begin(), cost.end()) - cost.begin());
    std::vector<int> sequence(frames, -1);
    sequence[frames - 1] = state;
    for (size_t t = frames - 1; t > 0; --t) {
        state = state == 0 ? bestIntoBeat[t] : state - 1;
        if (state < 0) break;  // no path reached the beat state: nothing earlier is decodable
        sequence[t - 1] = state;
    }
    for (size_t t = 0; t < frames; ++t)
        if (sequence[t] == 0) ticks.push_back(static_cast<float>(t) * resolution_);
    return ticks;
}

}  // namespace korvani::dsp
