// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later
#include "dsp/tonal/hpcp.h"
#include "dsp/tonal/section_chroma.h"

#include "tonal_signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace korvani::dsp {
namespace {

// Feeds single spectral peaks to Hpcp and synthesised tones to sectionChroma, and checks which
// pitch class comes out loudest. The two count from different notes: bin 0 of an Hpcp vector is
// the reference pitch A, while a Chroma starts at C and has A at index 9. Other tests cover
// harmonics, the separate scaling of bass and treble, and refused parameters.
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
    // The expected bin is the one nearest to size · log2(frequency / reference), wrapped into 0 to
    // size − 1. In 36 bins, 440 Hz against 432 gives 0.95, so bin 1, and G# at 415.3 Hz against
    // 440 gives -3, so bin 33.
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
        const Hpcp hpcp({.size = c.size, .referenceFrequency = c.reference, .minFrequency = 25,
                         .maxFrequency = 3500, .weightType = HpcpWeight::Cosine});
        std::vector<float> values;
        hpcp.compute(std::vector<float>{static_cast<float>(c.frequency)}, std::vector<float>{1}, values);
        EXPECT_EQ(loudestBin(values), c.bin) << c.frequency << " Hz against " << c.reference;
        // The loudest bin reads 1 even where the peak lies slightly off the bin's centre, as 440
        // Hz does against 432.
        EXPECT_FLOAT_EQ(values[c.bin], 1.0f);
    }
}

TEST(Hpcp, HarmonicsCreditTheirFundamentalAndBandsNormaliseApart) {
    // 1320 Hz is the third harmonic of A 440: with harmonics it also feeds A.
    const Hpcp withHarmonics({.harmonics = 4, .bandPreset = false, .minFrequency = 25, .maxFrequency = 3500,
                              .normalized = HpcpNormalization::None});
    std::vector<float> values;
    withHarmonics.compute(std::vector<float>{1320}, std::vector<float>{1}, values);
    // The third of 1320 Hz is 440 Hz, which is bin 0. Without normalisation the value is the raw
    // contribution, so the two bins can be compared directly.
    EXPECT_GT(values[0], 0.5f);
    // 1320 Hz lies 19 semitones above 440 Hz, which folds to bin 7.
    EXPECT_GT(values[7], values[0]);  // E itself still weighs most

    // A quiet treble note weighs as much as a loud bass note once the bands are normalised.
    const Hpcp banded({.minFrequency = 25, .maxFrequency = 3500});
    banded.compute(std::vector<float>{220, 1046.5f}, std::vector<float>{1, 0.01f}, values);
    // 220 Hz is A in bin 0 and 1046.5 Hz is C in bin 3. On one common scale the peak of 0.01 would
    // stay far below the other.
    EXPECT_NEAR(values[0], values[3], 1e-3);
}

TEST(Hpcp, RejectsParametersTheReferenceRejects) {
    // 30 bins cannot be shared out evenly among twelve semitones.
    EXPECT_THROW(Hpcp({.size = 30}), std::invalid_argument);
    // This split leaves a bass band only 75 Hz wide, from 25 to 100 Hz.
    EXPECT_THROW(Hpcp({.bandSplitFrequency = 100, .minFrequency = 25}), std::invalid_argument);
    EXPECT_THROW(Hpcp({.minFrequency = 25, .maxFrequency = 200}), std::invalid_argument);
    EXPECT_THROW(Hpcp({.size = 12, .windowSize = 0.5}), std::invalid_argument);
    EXPECT_THROW(Hpcp({.minFrequency = 0}), std::invalid_argument);
    EXPECT_THROW(Hpcp({.nonLinear = true, .normalized = HpcpNormalization::UnitSum}), std::invalid_argument);
    const Hpcp hpcp({});
    std::vector<float> values;
    // Frequencies and magnitudes pair up by index, so two of one and one of the other cannot be
    // matched.
    EXPECT_THROW(hpcp.compute(std::vector<float>{440, 880}, std::vector<float>{1}, values), std::invalid_argument);
}

TEST(SectionChroma, ATonePeaksOnItsPitchClassAtEitherReference) {
    struct Case {
        double frequency;
        double reference;
        int pitchClass;
    };
    // Classes are MIDI numbers modulo 12: 69 gives 9, 60 gives 0 and 67 gives 7. The 432 Hz tone
    // counts as A because its reference moves with it.
    const Case cases[] = {{440, 440, 9}, {432, 432, 9}, {testing::midiHz(60, 432), 432, 0}, {testing::midiHz(67), 440, 7}};
    for (const Case& c : cases) {
        const auto chroma = sectionChroma(testing::notes({c.frequency}, 2.0, 0.3), c.reference);
        ASSERT_TRUE(chroma.has_value());
        const Chroma& values = *chroma;
        EXPECT_EQ(std::max_element(values.begin(), values.end()) - values.begin(), c.pitchClass) << c.frequency;
    }
    // An empty section gives no value rather than a chroma of zeros, so callers must check before
    // they read it.
    EXPECT_FALSE(sectionChroma({}, 440).has_value());
    // The reference is checked before the empty signal is; in the other order this call would
    // return no value instead of throwing.
    EXPECT_THROW(sectionChroma({}, 0), std::invalid_argument);
}

}  // namespace
}  // namespace korvani::dsp
