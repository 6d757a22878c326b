// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later
#include "dsp/rhythm/adaptive_threshold.h"
#include "dsp/rhythm/autocorrelation.h"
#include "dsp/rhythm/beat_emphasis.h"
#include "dsp/rhythm/erb_bands.h"
#include "dsp/rhythm/information_gain.h"
#include "dsp/rhythm/mel_bands.h"
#include "dsp/rhythm/onset_detection.h"
#include "dsp/rhythm/percival_bpm_estimator.h"
#include "dsp/rhythm/rhythm_extractor.h"
#include "dsp/rhythm/tempo_tap_degara.h"
#include "dsp/rhythm/tempo_tap_max_agreement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <functional>
#include <limits>
#include <stdexcept>
#include <vector>

namespace korvani::dsp {
namespace {

// The FFT route (zero padding, mirrored power spectrum) against the definition.
TEST(AutoCorrelation, MatchesDirectSumsInEveryMode) {
    std::vector<float> x(37);
    for (size_t i = 0; i < x.size(); ++i) x[i] = static_cast<float>(std::sin(0.7 * i) + 0.3 * std::cos(2.3 * i * i));
    const size_t n = x.size();

    std::vector<float> out;
    AutoCorrelation standard({});
    standard.compute(x, out);
    ASSERT_EQ(out.size(), n);
    for (size_t lag = 0; lag < n; ++lag) {
        double sum = 0;
        for (size_t i = 0; i + lag < n; ++i) sum += static_cast<double>(x[i]) * x[i + lag];
        EXPECT_NEAR(out[lag], sum, 1e-4) << "lag " << lag;
    }

    AutoCorrelation unbiased({.unbiased = true});
    unbiased.compute(x, out);
    for (size_t lag = 0; lag < n; ++lag) {
        double sum = 0;
        for (size_t i = 0; i + lag < n; ++i) sum += static_cast<double>(x[i]) * x[i + lag];
        EXPECT_NEAR(out[lag], sum / static_cast<double>(n - lag), 1e-5) << "lag " << lag;
    }

    // Generalised: inverse transform of |X/N|^0.5 without 1/N; for an impulse |X/N| is 1/N
    // everywhere, so every lag of the 128-point transform sums to 0 except lag 0.
    std::vector<float> impulse(64, 0.0f);
    impulse[0] = 1;
    AutoCorrelation generalized({.generalized = true, .frequencyDomainCompression = 0.5});
    generalized.compute(impulse, out);
    EXPECT_NEAR(out[0], 128 * std::sqrt(1.0 / 128), 1e-4);
    for (size_t lag = 1; lag < out.size(); ++lag) EXPECT_NEAR(out[lag], 0, 1e-4) << "lag " << lag;
}

TEST(TempoFromTicks, ModeOfIntervalsThenMeanNearIt) {
    struct Case {
        const char* what;
        std::vector<float> ticks;
        float bpm;
    };
    const std::vector<Case> cases = {
        {"no interval", {1.0f}, 0.0f},
        {"steady half seconds", {0.5f, 1.0f, 1.5f, 2.0f, 2.5f}, 120.0f},
        // One dropped beat (60 BPM) is outvoted and lies outside the 5 BPM window.
        {"dropped beat ignored", {0.5f, 1.0f, 1.5f, 2.5f, 3.0f, 3.5f}, 120.0f},
        // 118 and 122 share the 2-BPM bins 59 and 61 with nothing else: the lower bin wins
        // the tie, and both lie within 5 BPM of its 118, so the mean is 120.
        {"mean within the window", {0.0f, 60.0f / 118, 60.0f / 118 + 60.0f / 122}, 120.0f},
    };
    for (const Case& c : cases) EXPECT_NEAR(tempoFromTicks(c.ticks), c.bpm, 0.01) << c.what;
}

std::vector<float> grid(float period, float from, float to) {
    std::vector<float> t;
    for (float x = from; x < to; x += period) t.push_back(x);
    return t;
}

TEST(TempoTapMaxAgreement, PicksTheSequenceTheOthersAgreeWith) {
    const auto beat = grid(0.5f, 0.3f, 30);
    // Another tempo: its errors against the beat spread over the whole histogram. (A steady
    // offset would agree fully: the measure rewards consistent errors, not small ones.)
    const auto offbeat = grid(0.37f, 0.55f, 30);
    const MaxAgreement agreeing = tempoTapMaxAgreement({beat, beat, beat, beat, beat});
    EXPECT_EQ(agreeing.ticks, beat);
    EXPECT_NEAR(agreeing.confidence, 5.0, 1e-4);  // every error in one bin: no entropy

    const MaxAgreement mixed = tempoTapMaxAgreement({offbeat, beat, beat, offbeat, beat});
    EXPECT_EQ(mixed.ticks, beat);
    EXPECT_LT(mixed.confidence, agreeing.confidence);

    // The first 5 s do not count: sequences that differ only there agree fully.
    auto lateStart = grid(0.5f, 5.3f, 30);
    EXPECT_NEAR(tempoTapMaxAgreement({beat, lateStart}).confidence, 5.0, 1e-4);

    EXPECT_THROW(tempoTapMaxAgreement({{1.0f, 0.5f}}), std::invalid_argument);
    EXPECT_THROW(tempoTapMaxAgreement({{-1.0f, 0.5f}}), std::invalid_argument);
}

TEST(AdaptiveThreshold, KeepsWhatRisesAboveTheCentredAverage) {
    // A spike of 9 in zeros over a 3-value average (one value padded either side): the spike
    // keeps 9 − 3, its neighbours fall below their averages of 3 and become 0.
    std::vector<float> values = {0, 0, 9, 0, 0};
    AdaptiveThreshold({.halfSize = 1, .filterSize = 3}).apply(values);
    EXPECT_EQ(values, (std::vector<float>{0, 0, 6, 0, 0}));
}

// The complex-domain onset, frame after frame, against its definition written with
// std::complex: the distance of each bin from the prediction (previous magnitude, phase
// 2·φ₁ − φ₂), summed. The detector works the products out packed and falls back to
// std::complex's own multiplication when one gives a pair of NaNs, as infinite bins do; the
// values must agree bit for bit either way.
TEST(OnsetDetection, ComplexDomainFollowsItsDefinitionAlsoForInfiniteBins) {
    const std::size_t bins = 33;
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<std::vector<std::complex<float>>> frames;
    std::uint32_t seed = 7;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
    };
    for (int f = 0; f < 6; ++f) {
        std::vector<std::complex<float>> frame(bins);
        for (auto& x : frame) x = {next() * 10, next() * 10};
        if (f == 2) frame[5] = {inf, 1};          // an infinite bin
        if (f == 3) frame[9] = {-inf, inf};       // and the frame after it
        if (f == 4) frame[0] = {0.0f, 0.0f};      // a zero bin: phase 0
        frames.push_back(frame);
    }
    OnsetDetection detection({.method = OnsetMethod::Complex, .bins = static_cast<int>(bins)});
    std::vector<std::complex<float>> u1(bins, {1, 0}), u2(bins, {1, 0});
    std::vector<float> m1(bins, 0.0f);
    for (std::size_t f = 0; f < frames.size(); ++f) {
        SCOPED_TRACE(f);
        const auto& x = frames[f];
        std::vector<float> magnitudes(bins);
        for (std::size_t k = 0; k < bins; ++k) magnitudes[k] = std::abs(x[k]);
        float expected = 0;
        for (std::size_t k = 0; k < bins; ++k) {
            const std::complex<float> rotated = x[k] * (std::conj(u1[k]) * std::conj(u1[k]) * u2[k]);
            const float re = m1[k] - rotated.real();
            const float im = rotated.imag();
            expected += std::sqrt(re * re + im * im);
            u2[k] = u1[k];
            u1[k] = unitPhasor(x[k]);
            m1[k] = magnitudes[k];
        }
        const float found = detection.compute(x, magnitudes);
        if (std::isnan(expected)) EXPECT_TRUE(std::isnan(found));
        else EXPECT_EQ(found, expected);
    }
}

TEST(RhythmLayer, RejectsParametersAndInputsOutsideTheirRanges) {
    const std::vector<float> second(44100, 0.1f);
    const std::vector<std::complex<float>> spectrum(1025);
    const std::vector<float> magnitudes(1024);
    const std::function<void()> invalid[] = {
        // Upsampling was silently clamped to 1..4 once; now it is refused.
        [] { TempoTapDegara({.resample = 0}); },
        [] { TempoTapDegara({.resample = 5}); },
        [] { TempoTapDegara({.sampleRateOdf = 2}); },
        [] { TempoTapDegara({.minTempo = 30}); },
        [] { TempoTapDegara({.minTempo = 100, .maxTempo = 110}); },
        [&] { rhythmExtractor(second, {.minTempo = 40, .maxTempo = 300}); },
        [] { AutoCorrelation({.frequencyDomainCompression = 0}); },
        [] { AdaptiveThreshold({.halfSize = -1}); },
        [] { AdaptiveThreshold({.filterSize = 0}); },
        [] { ErbBands({.highFrequencyBound = 30000}); },
        [] { ErbBands({.lowFrequencyBound = 500, .highFrequencyBound = 400}); },
        [] { MelBands({.numberBands = 0}); },
        [] { MelBands({.sampleRate = 4000, .highFrequencyBound = 4000}); },
        [] { OnsetDetection({.method = OnsetMethod::MelFlux, .sampleRate = 4000}); },
        [&] { OnsetDetection({.bins = 1025}).compute(spectrum, magnitudes); },
        [&] { beatEmphasis(second, {.hopSize = 44100}); },
        [&] { informationGain(second, {.sampleRate = 8000}); },
        [&] { percivalBpmEstimator(second, {.maxBpm = 40, .minBpm = 40}); },
        [&] { percivalBpmEstimator(second, {.hopSizeOss = 0}); },
    };
    for (std::size_t i = 0; i < std::size(invalid); ++i) EXPECT_THROW(invalid[i](), std::invalid_argument) << "case " << i;
}

}  // namespace
}  // namespace korvani::dsp
