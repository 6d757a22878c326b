#include "dsp/tonal/key.h"
#include "dsp/tonal/key_extractor.h"

#include "signals.h"

#include <gtest/gtest.h>

namespace korvani::dsp {
namespace {

KeyExtractorParams stageParams(const QString& profile, double reference = 440) {
    KeyExtractorParams p;
    p.hopSize = 2048;
    p.hpcpSize = 36;
    p.profileType = profile;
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
        auto pcp = KeyExtractor::create(stageParams(QStringLiteral("bgate"))).value().pcp(signal);
        ASSERT_TRUE(pcp.ok());
        for (const QString& profile : Key::profileTypes()) {
            auto key = KeyExtractor::key(*pcp, profile);
            ASSERT_TRUE(key.ok()) << profile.toStdString();
            EXPECT_EQ(key->key.toStdString(), c.key) << profile.toStdString();
            EXPECT_EQ(key->scale.toStdString(), c.scale) << profile.toStdString();
            EXPECT_GT(key->strength, 0.5) << profile.toStdString();
        }
    }
}

TEST(KeyExtractor, ReadsADetunedTriadAtItsOwnReference) {
    // A C major triad 45 cents sharp sits almost on C#; at its own reference it is C again.
    const double a4 = 440 * std::pow(2.0, 45 / 1200.0);
    const auto signal = testing::notes(testing::triad(0, false, a4), 4.0);
    auto key = KeyExtractor::create(stageParams(QStringLiteral("krumhansl"), a4)).value().compute(signal);
    ASSERT_TRUE(key.ok());
    EXPECT_EQ(key->key, QStringLiteral("C"));
    EXPECT_EQ(key->scale, QStringLiteral("major"));
}

TEST(KeyExtractor, FailsOnEmptyInputAndUnknownProfiles) {
    auto extractor = KeyExtractor::create(stageParams(QStringLiteral("bgate")));
    EXPECT_FALSE(extractor.value().compute({}).ok());
    EXPECT_FALSE(KeyExtractor::create(stageParams(QStringLiteral("shaath"))).ok());
    EXPECT_FALSE(KeyExtractor::key(std::vector<float>(30, 1.0f), QStringLiteral("bgate")).ok());
}

TEST(Key, AConstantProfileGivesTheReferencesAMinorWithStrengthMinusOne) {
    // Silence reaches the key as an all-zero PCP; the reference answers A minor at -1.
    auto key = Key::create({.profileType = QStringLiteral("temperley"), .usePolyphony = false});
    auto result = key.value().compute(std::vector<float>(36, 0.0f));
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result->key, QStringLiteral("A"));
    EXPECT_EQ(result->scale, QStringLiteral("minor"));
    EXPECT_EQ(result->strength, -1);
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
        auto pcp = averagePcp({frame, frame}, 0.2, true);
        ASSERT_TRUE(pcp.ok());
        EXPECT_EQ(std::max_element(pcp->begin(), pcp->end()) - pcp->begin(), c.expectedPeak) << c.peakBin;
        EXPECT_FLOAT_EQ((*pcp)[c.expectedPeak], 1.0f);
        // 0.1 / 2 is under the 0.2 gate.
        EXPECT_EQ(std::count(pcp->begin(), pcp->end(), 0.0f), 35);
    }
    EXPECT_FALSE(averagePcp({}, 0.2, true).ok());
}

}  // namespace
}  // namespace korvani::dsp
