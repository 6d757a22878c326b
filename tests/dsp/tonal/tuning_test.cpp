// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later
#include "dsp/tonal/tuning_frequency.h"
#include "dsp/tonal/tuning_frequency_extractor.h"

#include "tonal_signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <stdexcept>

namespace korvani::dsp {
namespace {

// Each case shifts the chord's A4 by a known number of cents and checks the last value, which
// rests on the votes of all frames before it.
TEST(TuningFrequencyExtractor, MeasuresDetunedChordsOnTheHundredCentCircle) {
    struct Case {
        double cents;
        double expectedHz;
    };
    // Below -35 cents the reading wraps a semitone up: -45 reads as +55.
    const Case cases[] = {{30, 447.69}, {-20, 434.95}, {0, 440}, {-45, 454.18}};
    for (const Case& c : cases) {
        // An octave has 1200 cents, so +30 gives 440 * 2^(30/1200) = 447.69 Hz, while -45 is read
        // as +55 and gives 454.18 Hz.
        const double a4 = 440 * std::pow(2.0, c.cents / 1200);
        const auto signal = testing::notes(testing::triad(0, false, a4), 3.0);
        // The count hangs on the hop alone: 66 values put the last centre at 65 * 2048 = 133120,
        // whichever frame size is used.
        for (int frameSize : {16384, 32768}) {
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
    EXPECT_EQ(values.back(), 440.0f);
    EXPECT_TRUE(tuningFrequencyExtractor({}).empty());

    // A single peak 10 cents sharp sets the estimate, and a call without peaks must return it
    // instead of falling back to 0.
    TuningFrequency tuning({});
    const float sharp = static_cast<float>(440 * std::pow(2.0, 10 / 1200.0));
    tuning.compute(std::vector<float>{sharp}, std::vector<float>{1});
    EXPECT_NEAR(tuning.compute({}, {}).cents, 10, 1e-4);
    EXPECT_THROW(tuning.compute(std::vector<float>{440}, {}), std::invalid_argument);
    EXPECT_THROW(TuningFrequency({.resolution = 0}), std::invalid_argument);
    // The hop is checked even for an empty signal, which with valid options just gives no values.
    EXPECT_THROW(tuningFrequencyExtractor({}, {.hopSize = 0}), std::invalid_argument);
}

// The deviations are worked out in packed lanes; every frame's estimate must still be the
// one the peak-by-peak loop gives, bit for bit, at the resolutions the program and the
// reference use and at odd ones.
TEST(TuningFrequency, VotesAsThePeakByPeakLoop) {
    std::mt19937 random(446);
    std::uniform_real_distribution<float> hertz(-50, 5000);
    std::uniform_real_distribution<float> level(0, 2);
    for (const double resolution : {1.0, 0.5, 3.0, 7.0}) {
        TuningFrequency tuning({.resolution = resolution});
        // Truncation gives 100, 200, 33 and 14 bins, so at 3 and 7 cents the bins do not fill the
        // circle evenly.
        const auto bins = static_cast<std::size_t>(100.0 / resolution);
        const auto res = static_cast<float>(resolution);
        std::vector<float> global(bins, 0.0f);
        for (int frame = 0; frame < 200; ++frame) {
            std::vector<float> frequencies(random() % 300), magnitudes(frequencies.size());
            for (std::size_t i = 0; i < frequencies.size(); ++i) {
                frequencies[i] = hertz(random);
                magnitudes[i] = level(random);
            }
            // Empty frames go in as well: if one disturbed the state, the next frame with peaks
            // would differ from the reference.
            const auto estimate = tuning.compute(frequencies, magnitudes);
            if (frequencies.empty()) continue;
            std::vector<float> histogram(bins, 0.0f);
            float energy = 0.0f;
            for (std::size_t i = 0; i < frequencies.size(); ++i) {
                // Peaks at or below 0 Hz still add to the energy, so this has to stay above the
                // skip.
                energy += magnitudes[i] * magnitudes[i];
                if (frequencies[i] <= 0.0f) continue;
                const float note = static_cast<float>(std::log2(frequencies[i] / 440.0)) * 12.0f;
                const float deviation = static_cast<float>(100.0 * (note - std::floor(note + 0.5)));
                // At 1 cent, 450 Hz lies 38.9 cents above A4 and 50 + 38.9 + 0.5 is cut to bin 89.
                // An index equal to bins means +50 cents, the same place on the circle as -50,
                // hence bin 0.
                int index = static_cast<int>((50.0 + deviation) / res + 0.5);
                if (index == static_cast<int>(bins)) index = 0;
                histogram[static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(bins) - 1))] += magnitudes[i];
            }
            // On a tie max_element returns the first maximum, so the lower bin wins.
            const auto top = static_cast<std::size_t>(std::max_element(histogram.begin(), histogram.end()) - histogram.begin());
            const float frameTuning = static_cast<float>(res * static_cast<float>(top) - 50.0);
            int globalIndex = static_cast<int>((50.0 + frameTuning) / res + 0.5);
            if (globalIndex == static_cast<int>(bins)) globalIndex = 0;
            // A frame casts one vote here, weighted by its energy, so loud frames count for more
            // than quiet ones.
            global[static_cast<std::size_t>(std::clamp(globalIndex, 0, static_cast<int>(bins) - 1))] += energy;
            const auto best = static_cast<std::size_t>(std::max_element(global.begin(), global.end()) - global.begin());
            float cents = static_cast<float>(res * static_cast<float>(best) - 50.0);
            if (cents < -35) cents += 100;
            EXPECT_EQ(estimate.cents, cents) << "resolution " << resolution << ", frame " << frame;
        }
    }
}

}  // namespace
}  // namespace korvani::dsp
