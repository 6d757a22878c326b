// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "core/analysis/analysis_record.h"
#include "core/analysis/tempo_sections.h"
#include "core/analysis/tempo_summary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace korvani {
namespace {

// Checks how tempo readings from parts of a track become one reported tempo, at 44100 samples per
// second. Section layout decides which sample ranges get measured; readings are then moved by
// octaves so that 60 and 120 can agree, grouped, and summarized from the largest group. A second
// method's readings are moved to the winner's octave and compared with it. Composition finally
// merges both with key and tuning into one record, where a field without a usable source stays
// absent or zero. Inputs are written by hand or drawn from seeded generators, so the tests share
// no state and can run in any order.
constexpr double kRate = 44100;

// Sections are laid end to end, 30 s each from 0, so the fourth starts at 90 s. They carry no
// ticks, which the summary tests don't need.
std::vector<BeatTrackerSection> sectionsAt(std::initializer_list<std::pair<double, double>> bpmAndConfidence) {
    std::vector<BeatTrackerSection> sections;
    double start = 0;
    for (const auto& [bpm, confidence] : bpmAndConfidence) {
        sections.push_back({bpm, confidence, start, start + 30, {}});
        start += 30;
    }
    return sections;
}

TEST(TempoSections, LayoutFollowsTrackLength) {
    struct Case {
        double seconds;
        std::vector<double> startSeconds;
        double sectionSeconds;
    };
    // The steps show the layout rule: one section below 40 s, two from 40 s, four from 80 s, each
    // at most 30 s long. Longer tracks spread four sections evenly from first to last sample: for
    // 200 s the starts are (200 - 30) / 3 = 56.6667 s apart.
    const Case cases[] = {
        {10, {0}, 10},
        {39.9, {0}, 39.9},
        {40, {0, 20}, 20},
        {59, {0, 29.5}, 29.5},
        {80, {0, 20, 40, 60}, 20},
        {200, {0, 56.6667, 113.3333, 170}, 30},
        {600, {0, 190, 380, 570}, 30},
    };
    for (const Case& c : cases) {
        const auto length = static_cast<std::int64_t>(std::llround(c.seconds * kRate));
        const auto sections = tempoSections(length, kRate);
        ASSERT_TRUE(sections.ok()) << c.seconds;
        ASSERT_EQ(sections->size(), c.startSeconds.size()) << c.seconds;
        for (std::size_t i = 0; i < sections->size(); ++i) {
            const SampleRange& s = (*sections)[i];
            // Starts are whole samples, so a third of a track can't be hit exactly; 1e-4 s allows
            // about four samples.
            EXPECT_NEAR(s.start / kRate, c.startSeconds[i], 1e-4) << c.seconds << " section " << i;
            EXPECT_NEAR(s.length() / kRate, c.sectionSeconds, 1e-4) << c.seconds << " section " << i;
        }
        EXPECT_EQ(sections->front().start, 0);
        EXPECT_EQ(sections->back().end, length) << "the last section ends at the last sample";
    }
    // A length of zero is valid input with nothing to measure, unlike the negative length that the
    // next test expects to fail.
    EXPECT_TRUE(tempoSections(0, kRate)->empty());
}

TEST(TempoSections, RejectsInvalidParameters) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const auto& result : {tempoSections(-1, kRate), tempoSections(100, 0), tempoSections(100, nan),
                               tempoSections(100, kRate, 0), tempoSections(100, kRate, 4, 0),
                               tempoSections(100, kRate, 4, nan)}) {
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.message(), "Invalid tempo section parameters");
    }
}

TEST(AlignTempo, MovesByOctavesWithLowerBoundPointSixSeven) {
    struct Case {
        double candidate, target, aligned;
    };
    // A ratio outside 0.67 to 1.5 is doubled or halved until it fits. 181 / 120 is 1.508, so it
    // halves to 90.5, and 30 needs two doublings to reach 120. The range is wider than an octave:
    // 67 against 100 stays, although 134 would fit too.
    const Case cases[] = {
        {80, 120, 160},   // exactly two thirds is below 0.67: doubled
        {60, 120, 120},   {180, 120, 180}, {181, 120, 90.5}, {67, 100, 67}, {150, 100, 150},  // both bounds are inclusive
       
        {30, 120, 120},   {480, 120, 120}, {61, 120.4, 122},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(alignTempo(c.candidate, c.target), c.aligned) << c.candidate;
}

TEST(AlignTempo, ReturnsUnusableInputsUnchangedInsteadOfLooping) {
    const double inf = std::numeric_limits<double>::infinity();
    // Repeated doubling can't lift 0 or a negative tempo into the range, and halving leaves
    // infinity infinite, so such input has to be returned before any loop starts.
    EXPECT_EQ(alignTempo(0, 120), 0);
    EXPECT_EQ(alignTempo(-60, 120), -60);
    EXPECT_EQ(alignTempo(120, 0), 120);
    EXPECT_EQ(alignTempo(inf, 120), inf);
    EXPECT_TRUE(std::isnan(alignTempo(std::nan(""), 120)));
    const double huge = std::numeric_limits<double>::max();
    // The ratio 0.6 calls for a doubling, but 1.2 times the largest double overflows to infinity;
    // the result must stay finite.
    EXPECT_TRUE(std::isfinite(alignTempo(huge * 0.6, huge)));
}

TEST(AlignTempo, PropertyResultLiesWithinTheAcceptedRatio) {
    std::mt19937 rng(20240401);
    // Uniform in the logarithm, so each octave between 1 and 2000 is drawn equally often and pairs
    // can lie almost 11 octaves apart.
    std::uniform_real_distribution<double> logTempo(std::log(1.0), std::log(2000.0));
    for (int i = 0; i < 5000; ++i) {
        const double candidate = std::exp(logTempo(rng));
        const double target = std::exp(logTempo(rng));
        const double ratio = alignTempo(candidate, target) / target;
        ASSERT_GE(ratio, 0.67) << candidate << " -> " << target;
        ASSERT_LE(ratio, 1.5) << candidate << " -> " << target;
        const double octaves = std::log2(alignTempo(candidate, target) / candidate);
        ASSERT_NEAR(octaves, std::round(octaves), 1e-9) << "moved by a non-octave";
    }
}

TEST(Median, OddEvenAndEmpty) {
    EXPECT_EQ(median({}), 0);
    EXPECT_EQ(median({3, 1, 2}), 2);
    EXPECT_EQ(median({4, 1, 3, 2}), 2.5);
}

TEST(SummarizeTempoSections, LowerOctaveClusterWinsOnSpreadAndOutlierIsCounted) {
    // Seen from 60.05 the three related readings align to 60.05, 60.05 and 60.15, a spread of 0.1;
    // seen from 120.1 they spread 0.2, so the lower octave wins. 90 / 60.05 is 1.499, just inside
    // the accepted ratio, so 90 is not halved and stays an outlier.
    const auto summary = summarizeTempoSections(sectionsAt({{120.1, 3}, {60.05, 2}, {120.3, 1}, {90, 4}}));
    EXPECT_NEAR(summary.bpm, 60.05, 1e-9);
    EXPECT_TRUE(summary.tempoSectionConsensus);
    EXPECT_EQ(summary.tempoSectionMatches, 3);
    EXPECT_EQ(summary.tempoSectionCount, 4);
    EXPECT_EQ(summary.tempoOutlierCount, 1);
    EXPECT_DOUBLE_EQ(summary.tempoSectionAgreement, 0.75);
    EXPECT_NEAR(summary.spread, 0.1, 1e-9);
    // The overall spread includes the outlier: 90 - 60.05.
    EXPECT_NEAR(summary.tempoOverallSpread, 29.95, 1e-9);
    EXPECT_FALSE(summary.tempoVariable);
    // This is the highest confidence among the inliers; the outlier's 4 doesn't count.
    EXPECT_EQ(summary.tempoConfidence, 3);
    ASSERT_EQ(summary.inliers.size(), 3u);
    // Inliers keep the measured tempo, while sectionResults also hold the octave-aligned one, here
    // 60.15.
    EXPECT_EQ(summary.inliers[2].bpm, 120.3);
    ASSERT_EQ(summary.sectionResults.size(), 4u);
    EXPECT_NEAR(summary.sectionResults[0].alignedBpm, 60.05, 1e-9);
    EXPECT_NEAR(summary.sectionResults[2].alignedBpm, 60.15, 1e-9);
    EXPECT_FALSE(summary.sectionResults[3].inlier);
    EXPECT_EQ(summary.sectionResults[3].alignedBpm, 90);
    EXPECT_EQ(summary.sectionResults[3].start, 90);
}

TEST(SummarizeTempoSections, TwoDisagreeingSectionsHaveNoConsensus) {
    const auto summary = summarizeTempoSections(sectionsAt({{128, 1}, {140, 4}}));
    // Both clusters hold one section, so size can't decide and the higher confidence does.
    EXPECT_EQ(summary.bpm, 140);
    EXPECT_FALSE(summary.tempoSectionConsensus);
    // Without consensus the spread is the distance between all sections, not the 0 that a cluster
    // of one would give.
    EXPECT_EQ(summary.spread, 12);
    EXPECT_EQ(summary.tempoOverallSpread, 12);
    EXPECT_TRUE(summary.tempoVariable);
    EXPECT_EQ(summary.tempoConfidence, 4);
}

TEST(SummarizeTempoSections, SingleSectionAndInvalidValues) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Tempos of 0, NaN and -20 are dropped before counting, which leaves 97.3 alone. A single
    // section agrees with itself and so has consensus, whereas no section at all, as below, has
    // none.
    const auto single = summarizeTempoSections(sectionsAt({{0, 5}, {nan, 5}, {97.3, nan}, {-20, 1}}));
    EXPECT_EQ(single.tempoSectionCount, 1);
    EXPECT_TRUE(single.tempoSectionConsensus);
    EXPECT_EQ(single.tempoSectionAgreement, 1);
    EXPECT_EQ(single.spread, 0);
    EXPECT_EQ(single.tempoConfidence, 0) << "a missing confidence counts 0";
    EXPECT_EQ(single.sectionResults.at(0).confidence, 0);

    const auto none = summarizeTempoSections(sectionsAt({{0, 1}, {nan, 1}}));
    EXPECT_EQ(none.bpm, 0);
    EXPECT_EQ(none.tempoSectionCount, 0);
    EXPECT_FALSE(none.tempoSectionConsensus);
    EXPECT_TRUE(none.sectionResults.empty());
}

// A confident minority must never beat a larger cluster, whatever the octaves involved.
TEST(SummarizeTempoSections, PropertyLargestClusterWins) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> base(50, 200);
    std::uniform_real_distribution<double> jitter(-0.001, 0.001);
    // A factor of 1.1 to 1.3 keeps the two tempos clearly apart in every octave, far beyond the
    // 0.1 % jitter, so the clusters can't merge.
    std::uniform_real_distribution<double> apart(1.1, 1.3);
    std::uniform_int_distribution<int> octave(-1, 1);
    for (int round = 0; round < 500; ++round) {
        const double tempo = base(rng);
        const int majority = std::uniform_int_distribution<int>(2, 5)(rng);
        // Strictly smaller than the majority, so cluster size never ties and confidence has no
        // say.
        const int minority = std::uniform_int_distribution<int>(1, majority - 1)(rng);
        const double other = tempo * apart(rng);
        std::vector<BeatTrackerSection> sections;
        for (int i = 0; i < majority; ++i)
            sections.push_back({tempo * (1 + jitter(rng)) * std::exp2(octave(rng)), 0.5, 0, 0, {}});
        for (int i = 0; i < minority; ++i)
            sections.push_back({other * (1 + jitter(rng)) * std::exp2(octave(rng)), 5.0, 0, 0, {}});
        std::shuffle(sections.begin(), sections.end(), rng);

        const auto summary = summarizeTempoSections(sections);
        ASSERT_EQ(summary.tempoSectionMatches, majority) << "round " << round;
        const double octaves = std::log2(summary.bpm / tempo);
        // Readings span three octaves, so any of them may win; only the distance from a whole
        // octave is checked. 0.01 octave is about 0.7 %, well above the jitter.
        ASSERT_NEAR(octaves, std::round(octaves), 0.01) << "round " << round;
        int inliers = 0;
        for (const auto& s : summary.sectionResults) inliers += s.inlier ? 1 : 0;
        ASSERT_EQ(inliers, majority);
    }
}

TEST(SecondMethod, AlignedToRawTempoOctave) {
    const auto tempo = secondMethodConsensus({{61, 0, 30}}, 120.4);
    EXPECT_DOUBLE_EQ(tempo.percivalRaw, 122);
    EXPECT_NEAR(tempo.tempoDifference, 1.6, 1e-9);
    EXPECT_FALSE(tempo.tempoConsensus);
    EXPECT_EQ(tempo.percivalBpm, 122);

    // Each reading is aligned on its own: 60.1 becomes 120.2, next to 120.3, while 90 stays
    // because 90 / 120.4 is 0.75. The odd 90 doesn't pull the result away from 120.
    const auto agreeing = secondMethodConsensus({{60.1, 0, 30}, {120.3, 30, 60}, {90, 60, 90}}, 120.4);
    EXPECT_TRUE(agreeing.tempoConsensus);
    EXPECT_EQ(agreeing.percivalBpm, 120);

    const auto none = secondMethodConsensus({}, 120.4);
    EXPECT_EQ(none.percivalRaw, 0);
    EXPECT_EQ(none.percivalBpm, 0);
    EXPECT_TRUE(std::isinf(none.tempoDifference) && none.tempoDifference > 0);
    EXPECT_FALSE(none.tempoConsensus);
}

TEST(ComposeAnalysisResult, WithoutTempoLeavesTempoOnlyFieldsAbsent) {
    // The beat tracker's 0 is no tempo, and the second method's usable 120 must not stand in for
    // it.
    TempoStageOutcome tempo{2, {{0, 1, 0, 30, {1, 2}}}, {{120, 0, 30}}, {"RhythmExtractor2013: failed"}};
    const AnalysisResult r = composeAnalysisResult(tempo, {});
    EXPECT_EQ(r.bpm, 0);
    EXPECT_EQ(r.segments, 2);
    EXPECT_EQ(r.tempoErrors, QStringList{"RhythmExtractor2013: failed"});
    // These are optionals, so the condition asks whether a value is present; a stored false or 0
    // would fail it as well.
    EXPECT_FALSE(r.rawBpm || r.halfBpmJustified || r.tempoGridEvidence || r.tempoSections || r.percivalBpm ||
                 r.percivalRaw || r.tempoDifference);
    EXPECT_FALSE(r.tempoConsensus);
    EXPECT_TRUE(r.ticks.empty());
    EXPECT_FALSE(r.keyFinderStatus) << "merge fields belong to the merge";
}

TEST(ComposeAnalysisResult, ATempoOutsideTheValidRangeIsNoTempo) {
    // What a lone click or a non-number gives: the winning section holds a tempo no track
    // has (or none at all); the record says "no tempo", not "ready at 5168 BPM".
    const double kNaN = std::numeric_limits<double>::quiet_NaN();
    // The bounds 20 and 400 are inclusive. 19.4 and 400.6 lie outside them both as given and when
    // rounded to 19 and 401.
    const struct {
        double bpm;
        double confidence;
        bool kept;
    } kCases[] = {{5168, 1, false}, {738, 2, false}, {19.4, 1, false}, {400.6, 1, false},
                  {120, kNaN, true},  // a missing confidence counts 0 and is no reason
                  {20, 1, true}, {400, 1, true}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.bpm);
        const TempoStageOutcome tempo{1, {{c.bpm, c.confidence, 0, 30, {1, 2}}}, {{c.bpm, 0, 30}}, {}};
        const AnalysisResult r = composeAnalysisResult(tempo, {});
        EXPECT_EQ(r.segments, 1);
        if (c.kept) {
            EXPECT_EQ(r.bpm, c.bpm);
            continue;
        }
        EXPECT_EQ(r.bpm, 0);
        EXPECT_EQ(r.tempoSectionCount, 0);
        EXPECT_FALSE(r.rawBpm || r.tempoSections || r.percivalBpm || r.tempoDifference);
        EXPECT_TRUE(r.ticks.empty());
    }
}

TEST(ComposeAnalysisResult, AKeyOrTuningThatIsNoNumberIsNone) {
    const double kNaN = std::numeric_limits<double>::quiet_NaN();
    // Everything except the two NaN values looks convincing, so the cleared fields below can be
    // due to nothing else.
    TonalStageFields tonal;
    tonal.keys.key = QStringLiteral("A Minor");
    tonal.keys.keyCandidate = QStringLiteral("A Minor");
    tonal.keys.keyStrength = kNaN;
    tonal.keys.keyAgreement = 1;
    tonal.keys.keyAmbiguous = false;
    tonal.tuning.tuningFrequency = kNaN;
    tonal.tuning.tuningSpreadCents = 0;
    const AnalysisResult r = composeAnalysisResult({}, tonal);
    EXPECT_TRUE(r.key.isEmpty());
    EXPECT_TRUE(r.keyCandidate.isEmpty());
    EXPECT_TRUE(r.keyAmbiguous);
    EXPECT_EQ(r.keyStrength, 0);
    EXPECT_EQ(r.tuningFrequency, 0);
    EXPECT_FALSE(r.tuningSpreadCents);

    // The tuning is still NaN here, so the key is judged independently of it.
    tonal.keys.keyStrength = 0.8;
    EXPECT_EQ(composeAnalysisResult({}, tonal).key, QStringLiteral("A Minor"));
}

TEST(ComposeAnalysisResult, TicksComeFromInliersOnlyAndAreSorted) {
    TempoStageOutcome tempo;
    tempo.segments = 3;
    // Sections and the ticks inside the first are out of time order on purpose. 120 and 120.2 form
    // the cluster, with raw tempo 120.1 and reported tempo 120; the 90 section is more confident
    // but alone, so its tick at 31.0 must vanish.
    tempo.beatTracker = {{120, 2, 60, 90, {61.0, 60.5}}, {90, 3, 30, 60, {31.0}}, {120.2, 1, 0, 30, {0.5, 1.0}}};
    tempo.secondMethod = {{60, 0, 30}};
    const AnalysisResult r = composeAnalysisResult(tempo, {});
    EXPECT_EQ(r.bpm, 120);
    EXPECT_NEAR(*r.rawBpm, 120.1, 1e-9);
    EXPECT_EQ(r.ticks, (std::vector<double>{0.5, 1.0, 60.5, 61.0}));
    EXPECT_EQ(r.tempoSectionMatches, 2);
    EXPECT_EQ(r.tempoConfidence, 2);
    EXPECT_EQ(r.tempoSections->size(), 3u);
    EXPECT_EQ(*r.percivalBpm, 120);
    EXPECT_TRUE(r.tempoConsensus);
    // With a valid tempo these optionals are filled, even when they hold false or zero sections.
    EXPECT_FALSE(*r.halfBpmJustified);
    EXPECT_EQ(r.tempoGridEvidence->sections, 0);
}

}  // namespace
}  // namespace korvani
