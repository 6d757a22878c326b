// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "core/analysis/tonal_sections.h"
#include "core/analysis/tuning.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace korvani {
namespace {

// Checks tuning estimates, which are compared on a circle of 100 cents around 440 Hz because a
// shift by a whole semitone gives the same tuning point; the helper turns cents back into hertz.
// Two readings are first reconciled or rejected, weighted measurements are then reduced to a
// medoid with a spread, and the outcome is rounded for display or used as the reference pitch. The
// remaining tests cover the neighbouring steps: cutting a track into back-to-back tonal sections
// and deciding which blocks are loud enough to count. Zero stands for "no tuning" throughout.
double atCents(double c) { return 440 * std::exp2(c / 1200); }

TEST(WrapCents, MapsOntoHalfOpenCircle) {
    struct Case {
        double in, out;
    };
    // The result lies in -50 up to but excluding 50, so 50 itself becomes -50. 151 - 200 gives
    // -49, and -250 + 200 gives -50.
    for (const Case c : {Case{0, 0}, {49, 49}, {50, -50}, {-50, -50}, {-98, 2}, {98, -2}, {151, -49}, {-250, -50}})
        EXPECT_NEAR(wrapCents(c.in), c.out, 1e-9) << c.in;
}

TEST(ConsistentTuning, AgreeingReadingsMeetHalfway) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        double narrow, wide, out;
    };
    // The result starts at the first reading and goes half the wrapped difference towards the
    // second. From 49 to -49 that difference is -98, wrapped to 2, so the midpoint is 50; with the
    // arguments swapped it is -50. Both are the same point on the circle but different
    // frequencies, so argument order matters.
    const Case cases[] = {
        {"3.9 cents apart", 442, 443, std::sqrt(442.0 * 443.0)},
        {"15.6 cents apart", 442, 446, 0},
        {"+49 and -49 meet at +50", atCents(49), atCents(-49), atCents(50)},
        {"-49 and +49 meet at -50", atCents(-49), atCents(49), atCents(-50)},
        {"a semitone away is the same point", 440, atCents(100), 440},
        {"missing reading", 0, 440, 0},
        {"infinite reading", inf, 440, 0},
    };
    for (const Case& c : cases) EXPECT_NEAR(consistentTuning(c.narrow, c.wide), c.out, 1e-6) << c.name;
    // Fixed numbers back up the table, whose expected values come from formulas of the same kind
    // as the tested code.
    EXPECT_NEAR(consistentTuning(442, 443), 442.50, 0.005);
    EXPECT_NEAR(atCents(50), 452.89, 0.005);
    EXPECT_NEAR(atCents(-50), 427.47, 0.005);
}

TEST(FinalTuning, TakesTheWholeWindowEstimate) {
    EXPECT_EQ(finalTuning({430, 438, 441.5}), 441.5);
    EXPECT_EQ(finalTuning({}), 0);
    // An unusable last estimate gives 0; the valid 441 before it is not a fallback.
    EXPECT_EQ(finalTuning({441, std::nan("")}), 0);
    EXPECT_EQ(finalTuning({441, -1}), 0);
}

TEST(SummarizeTuning, WeightedMedoidOnTheCircle) {
    // The readings lie at about 3.9, 7.9 and 46.6 cents. Weighted distance sums are 25.3 for 441,
    // 23.3 for 442 and 81.4 for 452, so 442 wins. The spread is the largest distance from the
    // winner, 46.6 - 7.9 = 38.7, not the full range of 42.7.
    const TuningSummary s = summarizeTuning({{441, 1}, {442, 1}, {452, 0.5}});
    EXPECT_NEAR(s.tuningFrequency, 442, 1e-9);
    ASSERT_TRUE(s.tuningSpreadCents);
    EXPECT_NEAR(*s.tuningSpreadCents, 38.7, 0.05);
    EXPECT_TRUE(s.tuningVariable);

    // +49 and -49 cents are neighbours: the medoid is one of them and the spread small.
    const TuningSummary wrapped = summarizeTuning({{atCents(49), 1}, {atCents(-49), 1}, {atCents(48), 1}});
    EXPECT_NEAR(cents(wrapped.tuningFrequency), 49, 1e-9);
    EXPECT_NEAR(*wrapped.tuningSpreadCents, 2, 1e-9);
    EXPECT_FALSE(wrapped.tuningVariable);

    // Zero frequency, zero weight and NaN each disqualify a measurement. The spread is then
    // absent, since 0 would mean perfect agreement.
    const TuningSummary none = summarizeTuning({{0, 1}, {441, 0}, {std::nan(""), 1}});
    EXPECT_EQ(none.tuningFrequency, 0);
    EXPECT_FALSE(none.tuningSpreadCents);
    EXPECT_FALSE(none.tuningVariable);

    EXPECT_EQ(summarizeTuning({{441, 1}, {443, 1}}).tuningFrequency, summarizeTuning({{441, 1}}).tuningFrequency)
        << "on equal sums the earlier measurement wins";
}

TEST(SummarizeTuning, PropertyResultStaysWithinFiftyCentsOf440) {
    std::mt19937 rng(11);
    // The range covers more than two octaves, so readings must be folded around 440: 200 Hz lies
    // about 1365 cents below it and folds to about +35.
    std::uniform_real_distribution<double> frequency(200, 900);
    std::uniform_real_distribution<double> weight(0.1, 5);
    for (int round = 0; round < 1000; ++round) {
        std::vector<TuningMeasurement> measurements(std::uniform_int_distribution<int>(1, 8)(rng));
        for (auto& m : measurements) m = {frequency(rng), weight(rng)};
        const TuningSummary s = summarizeTuning(measurements);
        ASSERT_GE(cents(s.tuningFrequency), -50 - 1e-9) << round;
        ASSERT_LE(cents(s.tuningFrequency), 50 + 1e-9) << round;
        // Two points on a circle of 100 cents are at most 50 apart. Each round has at least one
        // positive weight, so the spread exists and may be dereferenced.
        ASSERT_LE(*s.tuningSpreadCents, 50 + 1e-9) << round;
    }
}

TEST(PracticalTuning, SnapsToReferenceWithinTenCents) {
    struct Case {
        double in, out;
    };
    // 442 and 438 are within 8 cents of 440 and snap to it, and 10 cents still counts. 444 is 15.7
    // cents away and stays; 443.5, at 13.7 cents, is merely rounded to a whole number.
    for (const Case c : {Case{442, 440}, {438, 440}, {444, 444}, {432, 432}, {atCents(10), 440}, {443.5, 444},
                         {0, 0}, {-440, 0}, {std::numeric_limits<double>::infinity(), 0}})
        EXPECT_EQ(practicalTuning(c.in), c.out) << c.in;
    EXPECT_EQ(practicalTuning(std::nan("")), 0);
}

TEST(ReferencePitch, FallsBackTo440) {
    EXPECT_EQ(referencePitch({}), 440);
    // 443 is 11.8 cents above 440, too far for the ten-cent snap, so it can't be mistaken for the
    // default.
    EXPECT_EQ(referencePitch({443, 2.0, false}), 443);
    EXPECT_EQ(referencePitch({443, 20.0, true}), 440);
}

TEST(TonalSections, ShortLastSectionJoinsThePrevious) {
    constexpr double rate = 44100;
    struct Case {
        double seconds;
        int count;
        double lastStart;
    };
    // Sections last 15 s, and a remainder under 3 s joins the one before. 92 s leaves 2 s, so the
    // sixth section runs from 75 to 92; 18 s leaves exactly 3 s, which stands alone. A 2 s track
    // has no previous section and is kept as one.
    for (const Case c : {Case{92, 6, 75}, {100, 7, 90}, {2, 1, 0}, {15, 1, 0}, {18, 2, 15}, {17.9, 1, 0}}) {
        const auto length = static_cast<std::int64_t>(std::llround(c.seconds * rate));
        const auto sections = tonalSections(length, rate);
        ASSERT_TRUE(sections.ok());
        ASSERT_EQ(static_cast<int>(sections->size()), c.count) << c.seconds;
        EXPECT_NEAR(sections->back().start / rate, c.lastStart, 1e-9) << c.seconds;
        EXPECT_EQ(sections->back().end, length) << c.seconds;
        for (std::size_t i = 1; i < sections->size(); ++i)
            EXPECT_EQ((*sections)[i].start, (*sections)[i - 1].end) << "sections are back to back";
    }
    EXPECT_TRUE(tonalSections(0, rate)->empty());
    for (const auto& bad : {tonalSections(-1, rate), tonalSections(10, 0), tonalSections(10, rate, 0)})
        EXPECT_EQ(bad.message(), "Invalid tonal section parameters");
}

TEST(Audibility, BlocksAboveMinus80dBFS) {
    EXPECT_FALSE(isAudible({}));
    const std::vector<float> quiet(100, 0.9e-4f);  // mean square 8.1e-9
    const std::vector<float> audible(100, 1.1e-4f);
    EXPECT_FALSE(isAudible(quiet));
    EXPECT_TRUE(isAudible(audible));

    // 3 blocks of 4096 and a short tail of 100; only the second block and the tail sound.
    std::vector<float> signal(3 * 4096 + 100, 0.0f);
    std::fill(signal.begin() + 4096, signal.begin() + 8192, 0.5f);
    std::fill(signal.end() - 100, signal.end(), 0.5f);
    // Sounding blocks count with their full length and the tail with its own 100 samples, not as a
    // whole block.
    EXPECT_DOUBLE_EQ(activeDuration(signal), (4096 + 100) / 44100.0);
    EXPECT_EQ(activeDuration({}), 0);
}

// The test may stop summing early; it must still answer as the mean square of every sample.
TEST(Audibility, AnswersAsTheWholeSum) {
    // The emptiness test avoids dividing zero by zero. A NaN sample makes the sum NaN, which
    // compares false, so even a loud block is then inaudible; infinity without NaN is audible.
    // Stopping at the bar without looking further would miss a later NaN.
    const auto wholeSum = [](const std::vector<float>& s) {
        double sum = 0;
        for (float v : s) sum += static_cast<double>(v) * v;
        return !s.empty() && sum / static_cast<double>(s.size()) > 1e-8;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<std::vector<float>> cases;
    cases.push_back(std::vector<float>(5000, 0.0f));
    cases.back()[0] = 0.5f;  // loud first sample, silence after: clears the bar at once
    cases.push_back(std::vector<float>(5000, 0.0f));
    cases.back()[4999] = 0.5f;  // only the last sample sounds
    cases.push_back(std::vector<float>(5000, 0.5f));
    cases.back()[4000] = nan;  // loud, with a NaN long after the bar is cleared
    cases.push_back(std::vector<float>(5000, 0.5f));
    cases.back()[10] = inf;
    cases.push_back(std::vector<float>(5000, 0.5f));
    cases.back()[10] = inf;
    cases.back()[3000] = nan;
    // Just above and just below the bar, spread over the whole block.
    cases.push_back(std::vector<float>(4096, 1.0001e-4f));
    cases.push_back(std::vector<float>(4096, 0.9999e-4f));
    for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(isAudible(cases[i]), wholeSum(cases[i])) << "case " << i;
}

}  // namespace
}  // namespace korvani
