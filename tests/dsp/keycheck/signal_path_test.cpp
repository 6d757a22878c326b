// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later
#include "dsp/keycheck/key_profiles.h"
#include "dsp/keycheck/log_frequency_spectrum.h"
#include "dsp/keycheck/low_pass_decimator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <vector>

namespace korvani::dsp::keycheck {
namespace {

std::vector<float> sine(double hz, double rate, std::size_t length) {
    std::vector<float> out(length);
    for (std::size_t i = 0; i < length; ++i) out[i] = static_cast<float>(std::sin(2 * std::numbers::pi * hz * i / rate));
    return out;
}

double peak(const std::vector<float>& x, std::size_t from, std::size_t to) {
    double p = 0;
    for (std::size_t i = from; i < to; ++i) p = std::max(p, std::abs(static_cast<double>(x[i])));
    return p;
}

TEST(LowPassDecimator, PassesTheBandsAndStopsWhatWouldAlias) {
    // The corner of the detector's filter at 44.1 kHz, decimating by 10 to 4410 Hz.
    const double corner = bandFrequency(kBands - 1) * 1.012;
    struct Case {
        double hz;
        double minGain;
        double maxGain;
    };
    const Case cases[] = {
        {0, 0.999, 1.001},    // unit gain at DC
        {440, 0.98, 1.02},    // the middle of the bands
        {1000, 0.9, 1.05},
        {3000, 0, 0.05},      // would fold back to 1410 Hz, inside the bands
        {8000, 0, 0.01},
    };
    for (const Case& c : cases) {
        LowPassDecimator filter({.sampleRate = 44100, .cutoffHz = corner, .order = 160, .factor = 10});
        std::vector<float> out;
        const auto input = c.hz == 0 ? std::vector<float>(44100, 1.0f) : sine(c.hz, 44100, 44100);
        filter.push(input, out);
        // Away from both ends, where the zeros outside the signal do not reach.
        const double gain = peak(out, 100, out.size() - 100);
        EXPECT_GE(gain, c.minGain) << c.hz << " Hz";
        EXPECT_LE(gain, c.maxGain) << c.hz << " Hz";
    }
}

TEST(LowPassDecimator, OutputIsAlignedAndComplete) {
    // An impulse at input frame 1230 shows up, delay-compensated, at output 123; pushing in
    // pieces and finishing gives one output per `factor` input frames, ceiling.
    LowPassDecimator filter({.sampleRate = 44100, .cutoffHz = 2000, .order = 160, .factor = 10});
    std::vector<float> input(2005, 0.0f);
    input[1230] = 1.0f;
    std::vector<float> out;
    filter.push(std::span(input).first(999), out);
    filter.push(std::span(input).subspan(999), out);
    filter.finish(out);
    ASSERT_EQ(out.size(), 201u);
    EXPECT_EQ(std::max_element(out.begin(), out.end()) - out.begin(), 123);
    EXPECT_FLOAT_EQ(out[123], filter.taps()[80]);
}

TEST(LowPassDecimator, ABlockIsFilteredWithZerosAtBothEnds) {
    LowPassDecimator filter({.sampleRate = 44100, .cutoffHz = 2000, .order = 160, .factor = 10});
    const std::vector<float>& taps = filter.taps();
    std::vector<float> block(95, 1.0f);  // a constant: each output sums the taps inside the block
    std::vector<float> out;
    filter.filterBlock(block, out);
    ASSERT_EQ(out.size(), 10u);  // frames 0, 10, ... 90
    for (std::size_t k = 0; k < out.size(); ++k) {
        double inside = 0;
        for (int j = 0; j <= 160; ++j) {
            const long frame = static_cast<long>(k) * 10 - 80 + j;
            if (frame >= 0 && frame < 95) inside += taps[static_cast<std::size_t>(j)];
        }
        EXPECT_NEAR(out[k], inside, 1e-5) << k;
    }
    // Unit gain at 0 Hz, and a block is filtered the same wherever it comes from.
    double gain = 0;
    for (float tap : taps) gain += tap;
    EXPECT_NEAR(gain, 1.0, 1e-6);
    std::vector<float> again;
    filter.filterBlock(block, again);
    EXPECT_EQ(again, out);
}

TEST(LogFrequencySpectrum, ToneLandsInItsBand) {
    const double rate = 4410;  // 44.1 kHz after decimation
    LogFrequencySpectrum spectrum({.sampleRate = rate, .frameSize = 16384});
    for (int band : {0, 1, 21, 45, 46, 70, 71}) {
        BandVector bands{};
        spectrum.accumulate(sine(bandFrequency(band), rate, 16384), bands);
        const auto loudest = std::max_element(bands.begin(), bands.end()) - bands.begin();
        EXPECT_EQ(loudest, band) << bandFrequency(band) << " Hz";
        // The neighbours a semitone away stay well below.
        if (band > 0) {
            EXPECT_LT(bands[band - 1], 0.1 * bands[band]) << band;
        }
        if (band < kBands - 1) {
            EXPECT_LT(bands[band + 1], 0.1 * bands[band]) << band;
        }
    }
}

TEST(LogFrequencySpectrum, RefusesFramesThatCannotResolveTheBands) {
    struct Case {
        double rate;
        int frameSize;
        bool accepted;
    };
    const Case cases[] = {
        {4410, 2048, false},   // 2.2 Hz bins, semitones 1.9 Hz apart at C1
        {4000, 16384, false},  // B6's window reaches past 2000 Hz
        {8000, 16384, true},
    };
    for (const Case& c : cases) {
        const LogFrequencySpectrumParams params{.sampleRate = c.rate, .frameSize = c.frameSize};
        EXPECT_EQ(LogFrequencySpectrum::accepts(params), c.accepted) << c.rate << " Hz, " << c.frameSize;
        if (!c.accepted) {
            EXPECT_THROW(LogFrequencySpectrum{params}, std::invalid_argument) << c.rate << " Hz, " << c.frameSize;
        }
    }
}

TEST(LowPassDecimator, RefusesUnusableFilters) {
    const LowPassDecimatorParams invalid[] = {
        {.order = 159},             // odd: no whole-sample delay
        {.order = 0},
        {.cutoffHz = 30000},        // above Nyquist
        {.factor = 0},
        {.sampleRate = -44100},
    };
    for (const LowPassDecimatorParams& p : invalid)
        EXPECT_THROW(LowPassDecimator{p}, std::invalid_argument) << p.order << ", " << p.cutoffHz << " Hz, " << p.factor;
    EXPECT_THROW(keyName(kSilence + 1), std::invalid_argument);
    EXPECT_THROW(bandFrequency(kBands), std::invalid_argument);
}

TEST(KeyProfiles, BandsAndNames) {
    EXPECT_NEAR(bandFrequency(0), 32.7032, 1e-4);   // C1
    EXPECT_NEAR(bandFrequency(45), 440.0, 1e-9);    // A4
    EXPECT_NEAR(bandFrequency(71), 1975.533, 1e-3); // B6
    EXPECT_EQ(keyName(0), "A Major");
    EXPECT_EQ(keyName(3), "Bb Minor");
    EXPECT_EQ(keyName(8), "Db Major");
    EXPECT_EQ(keyName(23), "Ab Minor");
    EXPECT_EQ(keyName(kSilence), "Silence");
}

TEST(KeyProfiles, RelativeKeysAreToldApartByTheirTonic) {
    // Energy on the C major triad across octaves: C major; on the A minor triad: A minor,
    // although both share two notes and the same scale.
    auto triad = [](int root, bool minor) {
        BandVector bands{};
        for (int octave = 1; octave < kOctaves - 1; ++octave) {
            for (int interval : {0, minor ? 3 : 4, 7}) bands[octave * kSemitones + (root + interval) % kSemitones] += 1;
        }
        return bands;
    };
    EXPECT_EQ(keyName(classifyKey(triad(0, false))), "C Major");
    EXPECT_EQ(keyName(classifyKey(triad(9, true))), "A Minor");
    EXPECT_EQ(keyName(classifyKey(triad(6, false))), "Gb Major");
    EXPECT_EQ(classifyKey(BandVector{}), kSilence);
}

}  // namespace
}  // namespace korvani::dsp::keycheck
