// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "jobs/analysis/tonality_stage.h"

#include "tonal_signals.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace korvani::dsp {
namespace {

using Progress = std::vector<std::pair<double, QString>>;

// Joins the parts without a gap or fade, so the borders lie at the sums of the lengths: 15 s, 30 s
// and 36 s in the test below.
std::vector<float> concatenated(std::initializer_list<std::vector<float>> parts) {
    std::vector<float> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Compares with exact equality, floating-point values included, so the thread count must not even
// change the rounding. A field that is not listed here can differ unnoticed, so a new one has to
// be added.
bool sameFields(const TonalStageFields& a, const TonalStageFields& b) {
    return a.keys == b.keys && a.keyVariable == b.keyVariable && a.tonalSegments == b.tonalSegments &&
           a.tonalErrors == b.tonalErrors && a.tuning == b.tuning && a.tuningErrors == b.tuningErrors &&
           a.tonalCoverageSeconds == b.tonalCoverageSeconds;
}

TEST(AnalyzeTonality, KeysTuningSilenceAndProgressOverSections) {
    // Three sections, all 30 cents sharp: C major (15 s), silence (15 s), G major (6 s; a
    // last section of 3 s or more stands on its own).
    const double a4 = 440 * std::pow(2.0, 30 / 1200.0);
    const auto signal = concatenated({testing::notes(testing::triad(0, false, a4), 15),
                                      std::vector<float>(15 * 44100, 0.0f),
                                      testing::notes(testing::triad(7, false, a4), 6)});
    Progress progress;
    auto stage = analyzeTonality(signal, [&](double v, const QString& l) { progress.emplace_back(v, l); });
    ASSERT_TRUE(stage.ok());

    // The values are compared exactly. Three sections move the progress in steps of 20 from 35,
    // and the silent section is reported like the others.
    EXPECT_EQ(progress, (Progress{{35, QStringLiteral("Abschnitt 1/3 analysieren")},
                                  {55, QStringLiteral("Abschnitt 2/3 analysieren")},
                                  {75, QStringLiteral("Abschnitt 3/3 analysieren")}}));
    const auto& segments = stage->tonalSegments;
    ASSERT_EQ(segments.size(), 3u);
    EXPECT_EQ(segments[0].key, QStringLiteral("C Major"));
    EXPECT_EQ(segments[1].reason, QStringLiteral("silent"));
    EXPECT_EQ(segments[2].key, QStringLiteral("G Major"));
    // 15 s of C major and 15 s of silence come before the last section, which runs for 6 s: 30 to
    // 36.
    EXPECT_DOUBLE_EQ(segments[2].start, 30);
    EXPECT_DOUBLE_EQ(segments[2].end, 36);
    ASSERT_TRUE(segments[0].analysis);
    // 30 cents above 440 Hz is 440 * 2^(30/1200), about 447.69 Hz.
    EXPECT_NEAR(segments[0].analysis->tuning.tuningFrequency, 447.69, 0.5);

    EXPECT_EQ(stage->keys.key, QStringLiteral("C Major"));  // 15 audible seconds outvote 6
    // C major and G major both occur, so the key varies. The tuning does not, since both audible
    // sections are sharp by the same 30 cents.
    EXPECT_TRUE(stage->keyVariable);
    EXPECT_NEAR(stage->tuning.tuningFrequency, 447.69, 0.5);
    EXPECT_FALSE(stage->tuning.tuningVariable);
    EXPECT_TRUE(stage->tonalErrors.empty());
    EXPECT_TRUE(stage->tuningErrors.empty());
    // Silence counts as covered: 15 + 15 + 6 = 36 s, although only 21 s are audible.
    EXPECT_DOUBLE_EQ(stage->tonalCoverageSeconds, 36);

    // Spread over two threads: the same fields, and progress still in order.
    Progress parallelProgress;
    // The lambda appends to a plain vector without a lock, so this relies on progress calls that
    // never overlap.
    auto parallel = analyzeTonality(
        signal, [&](double v, const QString& l) { parallelProgress.emplace_back(v, l); }, {.threads = 2});
    ASSERT_TRUE(parallel.ok());
    EXPECT_EQ(parallelProgress, progress);
    EXPECT_TRUE(sameFields(*parallel, *stage));
}

TEST(AnalyzeTonality, RecordsFailingMeasurementsAndGoesOn) {
    // Two sections: 0-15 s and 15-20 s, both audible.
    const auto signal = testing::notes({440}, 20, 0.2);
    TonalDetectors detectors;
    // Windows are recognised by address: the second one starts 5 s into the signal. This works
    // only while the stage passes views into the caller's buffer; with a copy the pointer would
    // never match and nothing would fail. The failure is also limited to the frame size 32768.
    detectors.tuning = [&](std::span<const float> window, int frameSize) {
        const bool secondWindow = window.data() == signal.data() + 5 * 44100;
        if (frameSize == 32768 && secondWindow) throw std::invalid_argument("wide failed");
        return std::vector<float>{441.0f};
    };
    // Only the section that starts at the beginning of the signal gets a chroma; the one at 15 s
    // throws. This too compares addresses, so the section must be a view of the signal.
    detectors.chroma = [&](std::span<const float> section, double) {
        if (section.data() != signal.data()) throw std::runtime_error("no chroma");
        return std::optional<Chroma>(Chroma{1, 0, 0.5, 0, 0.8, 0.4, 0, 0.9, 0, 0.3, 0, 0.2});
    };
    detectors.keyPcp = [](std::span<const float>, double) { return std::vector<float>(36); };
    // One profile fails and the others agree on C major, whatever they are given. The zeros from
    // the keyPcp stub therefore have no effect on the result.
    detectors.key = [](std::span<const float>, KeyProfile profile) {
        if (profile == KeyProfile::Krumhansl) throw std::runtime_error("boom");
        return KeyResult{"C", "major", 0.8, 0.1};
    };

    auto stage = analyzeTonality(signal, {}, {.threads = 1, .detectors = detectors});
    ASSERT_TRUE(stage.ok());
    // The issue carries the start of the failed window in seconds, 5, and not the start of its
    // section, 0. No profile is involved, so the last field is empty.
    EXPECT_EQ(stage->tuningErrors, (std::vector<AnalysisIssue>{{5, QStringLiteral("wide failed"), std::nullopt}}));
    // Ordered by section start. The failed profile is named, while a failed chroma concerns the
    // section as a whole and names none.
    EXPECT_EQ(stage->tonalErrors, (std::vector<AnalysisIssue>{{0, QStringLiteral("boom"), QStringLiteral("krumhansl")},
                                                              {15, QStringLiteral("no chroma"), std::nullopt}}));
    ASSERT_EQ(stage->tonalSegments.size(), 2u);
    EXPECT_EQ(stage->tonalSegments[0].key, QStringLiteral("C Major"));
    // A section that could not be measured says "error", which keeps it apart from one that is
    // "silent".
    EXPECT_EQ(stage->tonalSegments[1].reason, QStringLiteral("error"));
    // The two profiles that ran vote with the section's audible seconds.
    EXPECT_EQ(stage->keys.key, QStringLiteral("C Major"));
    // A profile that failed is left out of the vote and does not count as disagreement, so the
    // agreement stays at 1.
    EXPECT_DOUBLE_EQ(stage->keys.keyAgreement, 1.0);
    // Two of three windows measured 441 Hz; the failed one gave nothing.
    EXPECT_NEAR(stage->tuning.tuningFrequency, 441, 1e-9);
}

}  // namespace
}  // namespace korvani::dsp
