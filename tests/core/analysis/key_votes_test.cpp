// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "core/analysis/key_scores.h"
#include "core/analysis/key_votes.h"
#include "core/analysis/tonal_stage.h"

#include <gtest/gtest.h>

#include <limits>

#include <algorithm>
#include <cmath>

namespace korvani {
namespace {

// Checks the path from single key estimates to the tonal part of an analysis. Estimates vote for a
// key, chroma vectors are scored against key profiles and judged for tonal content, and
// composeTonalStage joins both over the sections of a track. The helpers build the inputs: an
// estimate with a default weight of 10 and no ready name, a profile moved to another tonic, and a
// section with nothing but its kind and times set.
KeyEstimate estimate(const char* key, const char* scale, double strength, double weight = 10) {
    return {QString::fromUtf8(key), QString::fromUtf8(scale), strength, weight, {}};
}

// Rotates the profile so that its first value lands on the tonic. The extra + 12 is needed because
// % keeps the sign in C++: with tonic 2 and p = 1, -1 % 12 is -1, which becomes index 11.
Chroma turned(const std::array<double, 12>& profile, int tonic) {
    Chroma chroma{};
    for (int p = 0; p < 12; ++p) chroma[p] = profile[((p - tonic) % 12 + 12) % 12];
    return chroma;
}

// Leaves chroma, estimates, tuning and issues at their defaults; a test adds those its section
// needs.
TonalSectionOutcome outcome(TonalSectionOutcome::Kind kind, double start, double end, double activeSeconds) {
    TonalSectionOutcome section;
    section.kind = kind;
    section.start = start;
    section.end = end;
    section.activeSeconds = activeSeconds;
    return section;
}

TEST(SummarizeKeys, TwoOfThreeDetectorsAgree) {
    const KeySummary s =
        summarizeKeys({estimate("A", "minor", 0.8), estimate("A", "minor", 0.8), estimate("C", "major", 0.8)});
    EXPECT_EQ(s.keyCandidate, "A Minor");
    EXPECT_EQ(s.key, "A Minor");
    EXPECT_NEAR(s.keyAgreement, 2.0 / 3.0, 1e-12);
    EXPECT_NEAR(s.keyStrength, 0.8, 1e-12);
    // The margin is measured against the winner, not the total: two equal votes to one give (2 -
    // 1) / 2 = 0.5, where a share of the total would give 1/3.
    EXPECT_NEAR(s.keyMargin, 0.5, 1e-12);
    EXPECT_FALSE(s.keyAmbiguous);
    EXPECT_EQ(s.alternatives, QStringList{"C Major"});
}

// C Major comes first in the input and still loses the tie, so the result does not depend on the
// order of the estimates.
TEST(SummarizeKeys, EqualVotesGoByNameAndAreAmbiguous) {
    const KeySummary s = summarizeKeys({estimate("C", "major", 0.8), estimate("A", "minor", 0.8)});
    EXPECT_EQ(s.keyCandidate, "A Minor");
    EXPECT_EQ(s.keyMargin, 0);
    EXPECT_TRUE(s.keyAmbiguous);
    EXPECT_EQ(s.key, "A Minor") << "ambiguous but credible is still the key";
}

// A strength of 0.29 is just under the limit of 0.3. The key then stays empty, and the candidate
// itself moves to the head of the alternatives.
TEST(SummarizeKeys, WeakCandidateIsKeptOnlyAsCandidate) {
    const KeySummary s = summarizeKeys({estimate("Bb", "minor", 0.29), estimate("Bb", "minor", 0.29),
                                        estimate("F", "major", 0.2)});
    EXPECT_EQ(s.key, "");
    EXPECT_EQ(s.keyCandidate, "A# Minor") << "flats from the detector become sharps";
    EXPECT_EQ(s.alternatives, (QStringList{"A# Minor", "F Major"}));
    EXPECT_TRUE(s.keyAmbiguous);

    EXPECT_EQ(summarizeKeys({estimate("A", "minor", 0.3)}).key, "A Minor") << "0.3 is strong enough";
}

// Only the last estimate counts. Agreement and margin of exactly 1 show that the rejected ones do
// not enter the totals either.
TEST(SummarizeKeys, UnusableEstimatesDoNotVote) {
    const KeySummary s = summarizeKeys({
        estimate("A", "minor", 0.9, 0),          // no audible weight
        estimate("A", "minor", std::nan(""), 5),  // no strength
        estimate("Cb", "major", 0.9),             // not a key
        estimate("A", "dorian", 0.9),             // not a scale
        {"", "", 0.5, 10, "E Minor"},             // a ready name is used as it is
    });
    EXPECT_EQ(s.keyCandidate, "E Minor");
    EXPECT_EQ(s.keyAgreement, 1);
    EXPECT_EQ(s.keyMargin, 1);

    const KeySummary none = summarizeKeys({});
    EXPECT_EQ(none.keyCandidate, "");
    EXPECT_TRUE(none.keyAmbiguous);
    EXPECT_EQ(none.keyAgreement, 0);
    EXPECT_TRUE(none.alternatives.isEmpty());
}

TEST(KeyScores, ProfileChromaScoresItsOwnKeyHighest) {
    const auto scores = keyScores(turned(kMajorProfiles[0], 2));
    ASSERT_EQ(scores.size(), 24u);
    EXPECT_EQ(scores[0].name, "C Major");
    // Scores follow the order of the key list, two per semitone: C# Minor is 2 * 1 + 1 = 3.
    EXPECT_EQ(scores[3].name, "C# Minor");
    const auto best = std::max_element(scores.begin(), scores.end(),
                                       [](const KeyScore& a, const KeyScore& b) { return a.score < b.score; });
    EXPECT_EQ(best->name, "D Major");
    // The expected score is the mean over two major profiles. The chroma matches the first one
    // fully, which gives 1, and turning both to D leaves the correlation between them unchanged.
    EXPECT_NEAR(best->score, (1 + correlation(kMajorProfiles[0], kMajorProfiles[1])) / 2, 1e-12);

    EXPECT_EQ(correlation(Chroma{}, kMajorProfiles[0]), 0) << "a flat chroma correlates with nothing";
    EXPECT_NEAR(correlation(kMinorProfiles[1], kMinorProfiles[1]), 1, 1e-12);
}

TEST(TonalContent, CountsStrongPitchClasses) {
    // The values 1 and 0.5 count as strong, 0.1 does not. The mean is 1.6 / 12, so the contrast,
    // peak over mean, is 7.5; high contrast alone does not warrant key detection.
    const Chroma twoStrong{1, 0, 0, 0, 0, 0, 0, 0.5, 0.1, 0, 0, 0};
    const TonalContent two = tonalContent(twoStrong);
    EXPECT_EQ(two.pitchClasses, 2);
    EXPECT_NEAR(two.chromaContrast, 1 / (1.6 / 12), 1e-12);
    EXPECT_FALSE(warrantsKeyDetection(two));

    Chroma flat;
    flat.fill(1);
    EXPECT_EQ(tonalContent(flat).pitchClasses, 12);
    EXPECT_FALSE(warrantsKeyDetection(tonalContent(flat))) << "contrast 1 is below 1.3";
    EXPECT_TRUE(warrantsKeyDetection(tonalContent(turned(kMinorProfiles[0], 9))));
    EXPECT_EQ(tonalContent(std::nullopt).pitchClasses, 0);
    // An all-zero chroma has a mean of 0, so peak over mean would be 0 / 0; the contrast is
    // defined as 0 instead.
    EXPECT_EQ(tonalContent(Chroma{}).chromaContrast, 0);

    // An overflowed chroma (a mutated float WAV gave one) measures nothing, not NaN.
    for (const double bad : {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        Chroma overflowed = turned(kMinorProfiles[0], 9);
        // A single bad value among twelve is enough to void the whole chroma.
        overflowed[4] = bad;
        EXPECT_EQ(tonalContent(overflowed).pitchClasses, 0);
        EXPECT_EQ(tonalContent(overflowed).chromaContrast, 0);
    }
}

TEST(ComposeTonalStage, SectionsVotePoolTuningAndRecordFailures) {
    using Kind = TonalSectionOutcome::Kind;
    // Each section takes a different way through the stage: silent, failed, too few pitch classes,
    // a clear key, flat, and a second key with one detector failure.
    std::vector<TonalSectionOutcome> sections(6);
    sections[0] = outcome(Kind::Silent, 0, 15, 0);
    sections[1] = outcome(Kind::ChromaFailed, 15, 30, 15);
    sections[1].tuningMeasurements = {{470, 5}};
    sections[1].tuningIssues = {{16, "Tuning failed", {}}};
    sections[1].chromaError = "HPCP failed";
    // Two strong pitch classes: no key detection, but the tuning joins the pool.
    sections[2] = outcome(Kind::Analysed, 30, 45, 5);
    sections[2].tuningMeasurements = {{443, 5}};
    sections[2].chroma = Chroma{1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0};
    sections[3] = outcome(Kind::Analysed, 45, 60, 15);
    sections[3].tuningMeasurements = {{441, 10}};
    sections[3].chroma = turned(kMinorProfiles[0], 9);
    sections[3].estimates = {estimate("A", "minor", 0.8, 15), estimate("A", "minor", 0.8, 15),
                             estimate("C", "major", 0.8, 15)};
    // Dense and flat: neither a key nor a pooled tuning.
    sections[4] = outcome(Kind::Analysed, 60, 75, 15);
    sections[4].tuningMeasurements = {{460, 10}};
    sections[4].chroma.emplace().fill(1);
    sections[5] = outcome(Kind::Analysed, 75, 92, 17);
    sections[5].tuningMeasurements = {{442, 10}};
    sections[5].chroma = turned(kMinorProfiles[0], 4);
    // These estimates still vote although the section also reports a failed detector. Strength
    // times weight puts A Minor at 24, E Minor at 20.4 and C Major at 12, which matches the order
    // expected below.
    sections[5].estimates = {estimate("E", "minor", 0.6, 17), estimate("E", "minor", 0.6, 17)};
    sections[5].keyIssues = {{75, "KeyExtractor failed", QString("temperley")}};

    const TonalStageFields f = composeTonalStage(sections, 92);
    EXPECT_EQ(f.keys.key, "A Minor");
    // The sections at 45 and 75 seconds settle on different keys, A Minor and E Minor, and this
    // makes the key variable.
    EXPECT_TRUE(f.keyVariable);
    EXPECT_EQ(f.tonalCoverageSeconds, 92);
    // Votes supply only two alternatives and profile scores fill the third place, so only the
    // first two are checked by name.
    EXPECT_EQ(f.keys.alternatives.size(), 3);
    EXPECT_EQ(f.keys.alternatives.mid(0, 2), (QStringList{"E Minor", "C Major"}));

    ASSERT_EQ(f.tonalSegments.size(), 6u);
    EXPECT_EQ(f.tonalSegments[0].reason, "silent");
    EXPECT_EQ(f.tonalSegments[1].reason, "error");
    EXPECT_FALSE(f.tonalSegments[1].analysis);
    EXPECT_EQ(f.tonalSegments[2].analysis->pitchClasses, 2);
    EXPECT_EQ(f.tonalSegments[2].key, "");
    EXPECT_NEAR(f.tonalSegments[2].analysis->tuning.tuningFrequency, 443, 1e-9);
    EXPECT_EQ(f.tonalSegments[3].key, "A Minor");
    EXPECT_EQ(f.tonalSegments[3].analysis->activeSeconds, 15);
    EXPECT_EQ(f.tonalSegments[5].key, "E Minor");
    EXPECT_EQ(f.tonalSegments[5].end, 92);

    // Chroma and key failures share one list in section order, while tuning failures have their
    // own. The chroma failure takes the start of its section, 15, and has no profile.
    EXPECT_EQ(f.tonalErrors, (std::vector<AnalysisIssue>{{15, "HPCP failed", {}}, {75, "KeyExtractor failed", "temperley"}}));
    EXPECT_EQ(f.tuningErrors, (std::vector<AnalysisIssue>{{16, "Tuning failed", {}}}));
    // Pool: 443, 441, 442; the failed section's 470 and the flat section's 460 stay out.
    EXPECT_NEAR(f.tuning.tuningFrequency, 442, 1e-9);
    // From 441 to 443 is about 7.8 cents, so the spread is not the full distance between the
    // extremes.
    EXPECT_LT(*f.tuning.tuningSpreadCents, 5);
    EXPECT_FALSE(f.tuning.tuningVariable);
}

TEST(ComposeTonalStage, ProfileScoresFillTheAlternatives) {
    TonalSectionOutcome section = outcome(TonalSectionOutcome::Kind::Analysed, 0, 15, 15);
    section.chroma = turned(kMajorProfiles[0], 2);
    section.estimates = {estimate("D", "major", 0.9, 15)};
    const TonalStageFields f = composeTonalStage({section}, 15);
    EXPECT_EQ(f.keys.key, "D Major");
    // With one voted key, the places are filled from the profile scores, leaving out D Major
    // itself. The chroma is a pure D Major profile, so its neighbours by fifth and its relative
    // minor score next.
    EXPECT_EQ(f.keys.alternatives, (QStringList{"G Major", "A Major", "B Minor"}));
    EXPECT_FALSE(f.keyVariable);

    // The chroma stays as it was; only the strength drops to 0, so the empty list comes from the
    // estimate alone.
    section.estimates = {estimate("D", "major", 0)};
    EXPECT_TRUE(composeTonalStage({section}, 15).keys.alternatives.isEmpty())
        << "a section without any key strength adds no profile scores";
}

}  // namespace
}  // namespace korvani
