// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later
#include "dsp/tonal/tuning_frequency.h"
#include "dsp/tonal/tuning_frequency_extractor.h"

#include "tonal_signals.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace korvani::dsp {
namespace {

// Measures the tuning of synthesised chords and checks what is reported when there is nothing to
// measure. The extractor gives one value per frame, and TuningFrequency carries its last estimate
// from call to call, so the order of calls matters.
TEST(TuningFrequencyExtractor, MeasuresDetunedChordsOnTheHundredCentCircle) {
    struct Case {
        double cents;
        double expectedHz;
    };
    // Below -35 cents the reading wraps a semitone up: -45 reads as +55.
    const Case cases[] = {{30, 447.69}, {-20, 434.95}, {0, 440}, {-45, 454.18}};
    for (const Case& c : cases) {
        // The whole chord is built on a shifted A: 30 cents up gives 447.69 Hz.
        const double a4 = 440 * std::pow(2.0, c.cents / 1200);
        const auto signal = testing::notes(testing::triad(0, false, a4), 3.0);
        for (int frameSize : {16384, 32768}) {
            // Three seconds are 132300 samples. Centres lie 2048 apart, and number 65, at 133120,
            // is the first past the end, so both frame sizes give 66 values.
            const auto values = tuningFrequencyExtractor(signal, {.frameSize = frameSize, .hopSize = 2048});
            // One value per frame: the first centred on sample 0, the last whose centre
            // reaches the end.
            EXPECT_EQ(values.size(), 66u);
            EXPECT_NEAR(values.back(), c.expectedHz, 0.3) << c.cents << " cents, frame " << frameSize;
        }
    }
}

TEST(TuningFrequency, SilenceAndFramesWithoutPeaksKeepTheLastEstimate) {
    const auto values = tuningFrequencyExtractor(std::vector<float>(44100, 0.0f));
    ASSERT_FALSE(values.empty());
    // No frame has a peak, so the starting value of 440 Hz remains.
    EXPECT_EQ(values.back(), 440.0f);
    EXPECT_TRUE(tuningFrequencyExtractor({}).empty());

    TuningFrequency tuning({});
    const float sharp = static_cast<float>(440 * std::pow(2.0, 10 / 1200.0));
    tuning.compute(std::vector<float>{sharp}, std::vector<float>{1});
    // Without peaks the call repeats the 10 cents of the call before it.
    EXPECT_NEAR(tuning.compute({}, {}).cents, 10, 1e-4);
    EXPECT_THROW(tuning.compute(std::vector<float>{440}, {}), std::invalid_argument);
    EXPECT_THROW(TuningFrequency({.resolution = 0}), std::invalid_argument);
    // The hop size is checked even though an empty signal needs no frames.
    EXPECT_THROW(tuningFrequencyExtractor({}, {.hopSize = 0}), std::invalid_argument);
}

}  // namespace
}  // namespace korvani::dsp
