#include "dsp/tonal/tuning_frequency.h"
#include "dsp/tonal/tuning_frequency_extractor.h"

#include "signals.h"

#include <gtest/gtest.h>

namespace korvani::dsp {
namespace {

TEST(TuningFrequencyExtractor, MeasuresDetunedChordsOnTheHundredCentCircle) {
    struct Case {
        double cents;
        double expectedHz;
    };
    // Below -35 cents the reading wraps a semitone up: -45 reads as +55.
    const Case cases[] = {{30, 447.69}, {-20, 434.95}, {0, 440}, {-45, 454.18}};
    for (const Case& c : cases) {
        const double a4 = 440 * std::pow(2.0, c.cents / 1200);
        const auto signal = testing::notes(testing::triad(0, false, a4), 3.0);
        for (int frameSize : {16384, 32768}) {
            auto values = tuningFrequencyExtractor(signal, {.frameSize = frameSize, .hopSize = 2048});
            ASSERT_TRUE(values.ok());
            // One value per frame: the first centred on sample 0, the last whose centre
            // reaches the end.
            EXPECT_EQ(values->size(), 66u);
            EXPECT_NEAR(values->back(), c.expectedHz, 0.3) << c.cents << " cents, frame " << frameSize;
        }
    }
}

TEST(TuningFrequency, SilenceAndFramesWithoutPeaksKeepTheLastEstimate) {
    auto values = tuningFrequencyExtractor(std::vector<float>(44100, 0.0f));
    ASSERT_TRUE(values.ok());
    ASSERT_FALSE(values->empty());
    EXPECT_EQ(values->back(), 440.0f);
    EXPECT_TRUE(tuningFrequencyExtractor({}).value().empty());

    auto tuning = TuningFrequency::create({}).value();
    const float sharp = static_cast<float>(440 * std::pow(2.0, 10 / 1200.0));
    ASSERT_TRUE(tuning.compute(std::vector<float>{sharp}, std::vector<float>{1}).ok());
    auto again = tuning.compute({}, {});
    ASSERT_TRUE(again.ok());
    EXPECT_NEAR(again->cents, 10, 1e-4);
    EXPECT_FALSE(tuning.compute(std::vector<float>{440}, {}).ok());
}

}  // namespace
}  // namespace korvani::dsp
