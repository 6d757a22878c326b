// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "core/analysis/analysis_record.h"
#include "jobs/analysis/tempo_stage.h"
#include "rhythm_signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <utility>
#include <vector>

namespace korvani::dsp {
namespace {

using testing::drumPattern;
using testing::kRhythmRate;

// Keeps the reports in call order, so that values, labels and their number can be compared in one
// go. The callback holds a pointer to this object: it must outlive the analysis call and stay
// where it is. The vector has no lock, so the calls must not overlap, even when two threads
// analyse.
struct Progress {
    std::vector<std::pair<double, QString>> reports;
    TempoProgress callback() {
        return [this](double value, const QString& label) { reports.emplace_back(value, label); };
    }
};

// Composes the record with an empty second argument, so the tests can check the final tempo fields
// as well as the per-section measurements they are drawn from.
AnalysisResult tempoRecord(const TempoStageOutcome& outcome) {
    return composeAnalysisResult(outcome, {});
}

TEST(AnalyzeTempo, SteadyPatternAtNinetyThreeAndAHalfKeepsTheHalf) {
    const auto x = drumPattern(93.5, 30);
    Progress progress;
    auto outcome = analyzeTempo(x, progress.callback());
    ASSERT_TRUE(outcome.ok());
    EXPECT_EQ(outcome->segments, 1);
    // One entry per list, as 30 s form a single section; 45 s in the tests below give two.
    ASSERT_EQ(outcome->beatTracker.size(), 1u);
    ASSERT_EQ(outcome->secondMethod.size(), 1u);
    EXPECT_TRUE(outcome->tempoErrors.isEmpty());
    ASSERT_EQ(progress.reports.size(), 1u);
    EXPECT_EQ(progress.reports[0].first, 5.0);
    EXPECT_EQ(progress.reports[0].second, QStringLiteral("Abschnitt 1/1 analysieren"));

    const AnalysisResult r = tempoRecord(*outcome);
    // The final tempo must be exactly 93.5, while the raw value below may be off by up to 0.1.
    // Rounding to a whole number would give 93 or 94 and fail here.
    EXPECT_EQ(r.bpm, 93.5);
    EXPECT_EQ(r.halfBpmJustified, true);
    ASSERT_TRUE(r.rawBpm.has_value());
    EXPECT_NEAR(*r.rawBpm, 93.5, 0.1);
    EXPECT_TRUE(r.tempoConsensus);  // the second method agrees
    EXPECT_EQ(r.tempoSectionCount, 1);
    EXPECT_FALSE(r.ticks.empty());
}

TEST(AnalyzeTempo, SilenceHasNoTempoAndStillSucceeds) {
    const std::vector<float> silence(static_cast<size_t>(45 * kRhythmRate), 0.0f);
    Progress progress;
    auto outcome = analyzeTempo(silence, progress.callback());
    ASSERT_TRUE(outcome.ok());
    EXPECT_EQ(outcome->segments, 2);
    // No estimate is stored for either section. Finding no tempo is a valid result, so the outcome
    // stays ok and the record carries 0 with the optional fields unset.
    EXPECT_TRUE(outcome->secondMethod.empty());
    const AnalysisResult r = tempoRecord(*outcome);
    EXPECT_EQ(r.bpm, 0.0);
    EXPECT_EQ(r.tempoSectionCount, 0);
    EXPECT_FALSE(r.rawBpm.has_value());
    EXPECT_FALSE(r.tempoSections.has_value());
    EXPECT_TRUE(r.ticks.empty());
    ASSERT_EQ(progress.reports.size(), 2u);
    // The first section reports 5, the second 17.5: a step of 12.5 when there are two sections.
    EXPECT_EQ(progress.reports[1].first, 17.5);
    EXPECT_EQ(progress.reports[1].second, QStringLiteral("Abschnitt 2/2 analysieren"));
}

TEST(AnalyzeTempo, FailuresAreRecordedInOrderAndTheOtherMethodStillRuns) {
    // 50 s: two sections of 25 s. The first section's beat tracker and the second's second
    // method fail; sections are told apart by their first sample.
    std::vector<float> x(static_cast<size_t>(50 * kRhythmRate), 0.0f);
    // Sets the very first sample of the second section. If the split moved by one sample, both
    // sections would start with 0 and the stubs below would fail in the wrong places.
    x[static_cast<size_t>(25 * kRhythmRate)] = 1;
    TempoStageOptions options;
    options.estimators.beatTracker = [](std::span<const float> s) {
        if (s[0] == 0) throw std::invalid_argument("tracker failed");
        return Rhythm{.bpm = 120, .confidence = 2, .ticks = {0.5f, 1.0f}};
    };
    options.estimators.secondMethod = [](std::span<const float> s) {
        if (s[0] != 0) throw std::runtime_error("second method failed");
        return 60.5;
    };
    // The empty progress callback must be accepted too.
    auto outcome = analyzeTempo(x, {}, options);
    ASSERT_TRUE(outcome.ok());
    EXPECT_EQ(outcome->tempoErrors, QStringList({QStringLiteral("tracker failed"), QStringLiteral("second method failed")}));
    // The lists hold successful measurements only, so an index is not a section number: entry 0
    // here is the second section. Its start of 25 is what places it in the track.
    ASSERT_EQ(outcome->beatTracker.size(), 1u);
    EXPECT_EQ(outcome->beatTracker[0].start, 25.0);
    EXPECT_EQ(outcome->beatTracker[0].ticks, (std::vector<double>{25.5, 26.0}));  // shifted to the track
    ASSERT_EQ(outcome->secondMethod.size(), 1u);
    EXPECT_EQ(outcome->secondMethod[0].start, 0.0);
    const AnalysisResult r = tempoRecord(*outcome);
    EXPECT_EQ(r.bpm, 120);
    EXPECT_EQ(r.percivalRaw, 121.0);  // 60.5 in the octave of 120
}

TEST(AnalyzeTempo, TwoThreadsGiveTheSingleThreadResultWithProgressInOrder) {
    const auto x = drumPattern(128, 45);  // two sections
    Progress single, parallel;
    auto one = analyzeTempo(x, single.callback());
    auto two = analyzeTempo(x, parallel.callback(), {.threads = 2});
    ASSERT_TRUE(one.ok());
    ASSERT_TRUE(two.ok());
    // Both sections must have produced a measurement, otherwise the comparisons below could pass
    // on two equally empty results.
    ASSERT_EQ(one->beatTracker.size(), 2u);
    EXPECT_EQ(tempoRecord(*one), tempoRecord(*two));
    EXPECT_EQ(single.reports, parallel.reports);
    EXPECT_NEAR(tempoRecord(*one).bpm, 128, 0.01);
}

}  // namespace
}  // namespace korvani::dsp
