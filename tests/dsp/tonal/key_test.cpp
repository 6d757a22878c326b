// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later
#include "dsp/tonal/key.h"
#include "dsp/tonal/key_extractor.h"

#include "tonal_signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace korvani::dsp {
namespace {

KeyExtractorParams stageParams(KeyProfile profile, double reference = 440) {
    KeyExtractorParams p;
    p.hopSize = 2048;
    p.hpcpSize = 36;
    p.profile = profile;
    p.tuningFrequency = reference;
    return p;
}

TEST(KeyExtractor, TriadsGiveTheirKeyWithEveryProfile) {
    struct Case {
        int root;
        bool minor;
        const char* key;
        const char* scale;
    };
    const Case cases[] = {{0, false, "C", "major"}, {9, true, "A", "minor"}, {3, false, "Eb", "major"}};
    for (const Case& c : cases) {
        const auto signal = testing::notes(testing::triad(c.root, c.minor), 4.0);
        const std::vector<float> pcp = KeyExtractor(stageParams(KeyProfile::Bgate)).pcp(signal);
        for (const KeyProfile profile : kKeyProfiles) {
            const KeyResult key = KeyExtractor::key(pcp, profile);
            EXPECT_EQ(key.key, c.key) << keyProfileName(profile);
            EXPECT_EQ(key.scale, c.scale) << keyProfileName(profile);
            EXPECT_GT(key.strength, 0.5) << keyProfileName(profile);
        }
    }
}

TEST(KeyExtractor, ReadsADetunedTriadAtItsOwnReference) {
    // A C major triad 45 cents sharp sits almost on C#; at its own reference it is C again.
    const double a4 = 440 * std::pow(2.0, 45 / 1200.0);
    const auto signal = testing::notes(testing::triad(0, false, a4), 4.0);
    const KeyResult key = KeyExtractor(stageParams(KeyProfile::Krumhansl, a4)).compute(signal);
    EXPECT_EQ(key.key, "C");
    EXPECT_EQ(key.scale, "major");
}

TEST(KeyExtractor, FailsOnEmptyInputAndUnknownProfiles) {
    const KeyExtractor extractor(stageParams(KeyProfile::Bgate));
    EXPECT_THROW(extractor.compute({}), std::invalid_argument);
    EXPECT_THROW(KeyExtractor(stageParams(static_cast<KeyProfile>(7))), std::invalid_argument);
    EXPECT_THROW(KeyExtractor::key(std::vector<float>(30, 1.0f), KeyProfile::Bgate), std::invalid_argument);
    EXPECT_THROW(KeyExtractor({.pcpThreshold = 1.5}), std::invalid_argument);
    EXPECT_THROW(Key({.numHarmonics = 0}), std::invalid_argument);
    EXPECT_EQ(keyProfileName(KeyProfile::Temperley), "temperley");
}

TEST(Key, AConstantProfileGivesTheReferencesAMinorWithStrengthMinusOne) {
    // Silence reaches the key as an all-zero PCP; the reference answers A minor at -1.
    const KeyResult result = Key({.profile = KeyProfile::Temperley, .usePolyphony = false}).compute(std::vector<float>(36, 0.0f));
    EXPECT_EQ(result.key, "A");
    EXPECT_EQ(result.scale, "minor");
    EXPECT_EQ(result.strength, -1);
}

TEST(AveragePcp, GatesWeakBinsAndMovesThePeakOntoATemperedBin) {
    struct Case {
        int peakBin;
        int expectedPeak;
    };
    // Three bins per semitone: a peak one bin above a tempered bin moves down, one bin
    // below the next tempered bin moves up.
    for (const Case c : {Case{0, 0}, Case{1, 0}, Case{2, 3}, Case{34, 33}, Case{35, 0}}) {
        std::vector<float> frame(36, 0.1f);
        frame[c.peakBin] = 2.0f;
        const std::vector<float> pcp = averagePcp({frame, frame}, {.threshold = 0.2, .detuningCorrection = true});
        EXPECT_EQ(std::max_element(pcp.begin(), pcp.end()) - pcp.begin(), c.expectedPeak) << c.peakBin;
        EXPECT_FLOAT_EQ(pcp[c.expectedPeak], 1.0f);
        // 0.1 / 2 is under the 0.2 gate.
        EXPECT_EQ(std::count(pcp.begin(), pcp.end(), 0.0f), 35);
    }
    EXPECT_THROW(averagePcp({}, {}), std::invalid_argument);
}

}  // namespace
}  // namespace korvani::dsp
