#include "dsp/tonal/hpcp.h"
#include "dsp/tonal/section_chroma.h"

#include "signals.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace korvani::dsp {
namespace {

int loudestBin(const std::vector<float>& hpcp) {
    return static_cast<int>(std::max_element(hpcp.begin(), hpcp.end()) - hpcp.begin());
}

TEST(Hpcp, APeakLandsInTheBinOfItsPitchAgainstTheReference) {
    struct Case {
        double frequency;
        double reference;
        int size;
        int bin;
    };
    const Case cases[] = {
        {440, 440, 12, 0},
        {testing::midiHz(60), 440, 12, 3},  // C is three semitones above A
        {432, 432, 12, 0},
        {testing::midiHz(60, 432), 432, 12, 3},
        {440, 432, 36, 1},                  // +31.8 cents: one third-semitone bin up
        {testing::midiHz(68), 440, 36, 33}, // G# below A wraps to the top
        {110, 440, 12, 0},                  // octaves fold
    };
    for (const Case& c : cases) {
        auto hpcp = Hpcp::create({.size = c.size, .referenceFrequency = c.reference, .minFrequency = 25,
                                  .maxFrequency = 3500, .weightType = HpcpWeight::Cosine});
        std::vector<float> values;
        ASSERT_TRUE(hpcp.value().compute(std::vector<float>{static_cast<float>(c.frequency)}, std::vector<float>{1},
                                         values).ok());
        EXPECT_EQ(loudestBin(values), c.bin) << c.frequency << " Hz against " << c.reference;
        EXPECT_FLOAT_EQ(values[c.bin], 1.0f);
    }
}

TEST(Hpcp, HarmonicsCreditTheirFundamentalAndBandsNormaliseApart) {
    // 1320 Hz is the third harmonic of A 440: with harmonics it also feeds A.
    auto withHarmonics = Hpcp::create({.harmonics = 4, .bandPreset = false, .minFrequency = 25, .maxFrequency = 3500,
                                       .normalized = HpcpNormalization::None});
    std::vector<float> values;
    ASSERT_TRUE(withHarmonics.value().compute(std::vector<float>{1320}, std::vector<float>{1}, values).ok());
    EXPECT_GT(values[0], 0.5f);
    EXPECT_GT(values[7], values[0]);  // E itself still weighs most

    // A quiet treble note weighs as much as a loud bass note once the bands are normalised.
    auto banded = Hpcp::create({.minFrequency = 25, .maxFrequency = 3500});
    ASSERT_TRUE(banded.value().compute(std::vector<float>{220, 1046.5f}, std::vector<float>{1, 0.01f}, values).ok());
    EXPECT_NEAR(values[0], values[3], 1e-3);
}

TEST(Hpcp, RejectsParametersTheReferenceRejects) {
    EXPECT_FALSE(Hpcp::create({.size = 30}).ok());
    EXPECT_FALSE(Hpcp::create({.bandSplitFrequency = 100, .minFrequency = 25}).ok());
    EXPECT_FALSE(Hpcp::create({.minFrequency = 25, .maxFrequency = 200}).ok());
    EXPECT_FALSE(Hpcp::create({.size = 12, .windowSize = 0.5}).ok());
    auto hpcp = Hpcp::create({});
    std::vector<float> values;
    EXPECT_FALSE(hpcp.value().compute(std::vector<float>{440, 880}, std::vector<float>{1}, values).ok());
}

TEST(SectionChroma, ATonePeaksOnItsPitchClassAtEitherReference) {
    struct Case {
        double frequency;
        double reference;
        int pitchClass;
    };
    const Case cases[] = {{440, 440, 9}, {432, 432, 9}, {testing::midiHz(60, 432), 432, 0}, {testing::midiHz(67), 440, 7}};
    for (const Case& c : cases) {
        auto chroma = sectionChroma(testing::notes({c.frequency}, 2.0, 0.3), c.reference);
        ASSERT_TRUE(chroma.ok());
        ASSERT_TRUE(chroma->has_value());
        const Chroma& values = **chroma;
        EXPECT_EQ(std::max_element(values.begin(), values.end()) - values.begin(), c.pitchClass) << c.frequency;
    }
    auto none = sectionChroma({}, 440);
    ASSERT_TRUE(none.ok());
    EXPECT_FALSE(none->has_value());
}

}  // namespace
}  // namespace korvani::dsp
