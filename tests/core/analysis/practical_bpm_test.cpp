// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "core/analysis/practical_bpm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace korvani {
namespace {

// Checks how a measured tempo is rounded to a whole or half BPM value with the help of beat times.
// gridTicks() makes evenly spaced beats, sectionWithTicks() wraps them as a tracker section, and
// gridError() measures how far beats lie from the grid of a tempo. choosePracticalBpm() may settle
// on a half value only if enough sections with enough beats support it; otherwise it takes a whole
// number. The evidence behind the choice is checked as well, including infinite errors when there
// are no beats.
std::vector<double> gridTicks(double bpm, double first, int count) {
    std::vector<double> ticks;
    for (int i = 0; i < count; ++i) ticks.push_back(first + i * 60.0 / bpm);
    return ticks;
}

// Values in braces are evaluated from left to right, so first and last beat are read before the
// vector is moved away. An empty vector gives 0 for both, as front() and back() are not allowed on
// it.
BeatTrackerSection sectionWithTicks(std::vector<double> ticks) {
    return {0, 1, ticks.empty() ? 0 : ticks.front(), ticks.empty() ? 0 : ticks.back(), std::move(ticks)};
}

TEST(GridError, MeasuresDistanceFromAnyPhaseOfTheGrid) {
    EXPECT_NEAR(gridError(gridTicks(120, 3.37, 30), 120), 0, 1e-12);
    EXPECT_NEAR(gridError({0.0, 0.5, 1.0, 1.52, 2.0}, 120), 0, 1e-12) << "one late tick does not move the median";
    // Ticks on 120.5 measured against 120: the grid drifts 2.075 ms per beat.
    EXPECT_NEAR(gridError(gridTicks(120.5, 0, 30), 120), 0.0156, 0.0005);
    const double inf = std::numeric_limits<double>::infinity();
    // Infinity stands for "cannot be measured": such a tempo can never look better than one with a
    // real error.
    EXPECT_EQ(gridError({}, 120), inf);
    EXPECT_EQ(gridError({1.0, 2.0}, 0), inf);
}

TEST(ChoosePracticalBpm, HalfOnlyWithClearTickEvidence) {
    struct Case {
        const char* name;
        double raw;
        std::vector<BeatTrackerSection> sections;
        double bpm;
        bool half;
        int usable;
    };
    // Two sections on the same tempo with unrelated starting points, so support has to be found in
    // each section by itself.
    const std::vector<BeatTrackerSection> onHalfGrid = {sectionWithTicks(gridTicks(120.5, 0.2, 30)),
                                                        sectionWithTicks(gridTicks(120.5, 60.1, 30))};
    // A section is usable with at least 16 beats over at least 8 s. The fast row has 32 beats, but
    // 31 × 60 / 240.5 is only 7.7 s, so its count is 0. Where one of two sections supports the
    // half value both are usable, yet the whole number wins.
    const Case cases[] = {
        {"ticks on 120.5", 120.45, onHalfGrid, 120.5, true, 2},
        {"ticks on 120", 120.3,
         {sectionWithTicks(gridTicks(120, 0, 30)), sectionWithTicks(gridTicks(120, 40, 30))}, 120, false, 2},
        {"120.1 is too far from 120.5", 120.1, onHalfGrid, 121, false, 2},  // 121 fits better than 120
        {"no ticks rounds to nearest", 99.7, {}, 100, false, 0},
        {"exact .5 without ticks keeps the floor", 120.5, {}, 120, false, 0},
        {"15 ticks are not enough", 120.45, {sectionWithTicks(gridTicks(120.5, 0, 15))}, 120, false, 0},
        {"16 ticks under 8 s are not enough", 240.45, {sectionWithTicks(gridTicks(240.5, 0, 32))}, 240, false, 0},
        {"one of two sections supports half", 120.45,
         {onHalfGrid[0], sectionWithTicks(gridTicks(120, 60, 30))}, 120, false, 2},
        {"non-finite ticks are dropped", 120.45,
         {sectionWithTicks([] {
              // The lambda builds the list inside the table. The NaN must be removed without
              // discarding the other 30 beats, which is why two usable sections are expected.
              auto t = gridTicks(120.5, 0, 30);
              t.push_back(std::nan(""));
              return t;
          }()),
          onHalfGrid[1]},
         120.5, true, 2},
    };
    for (const Case& c : cases) {
        const PracticalBpm p = choosePracticalBpm(c.raw, c.sections);
        EXPECT_EQ(p.bpm, c.bpm) << c.name;
        EXPECT_EQ(p.halfBpmJustified, c.half) << c.name;
        EXPECT_EQ(p.rawBpm, c.raw) << c.name;
        ASSERT_TRUE(p.tempoGridEvidence) << c.name;
        EXPECT_EQ(p.tempoGridEvidence->sections, c.usable) << c.name;
        // The half candidate is always the floor plus 0.5, even without beats: 99.7 gives 99.5.
        // Evidence must therefore exist for every positive finite tempo.
        EXPECT_EQ(p.tempoGridEvidence->half, std::floor(c.raw) + 0.5) << c.name;
    }
}

TEST(ChoosePracticalBpm, EvidenceNumbers) {
    const PracticalBpm half = choosePracticalBpm(
        120.45, {sectionWithTicks(gridTicks(120.5, 0.2, 30)), sectionWithTicks(gridTicks(120.5, 60.1, 30))});
    const TempoGridEvidence& e = *half.tempoGridEvidence;
    EXPECT_EQ(e.halfSupportingSections, 2);
    EXPECT_NEAR(e.halfError, 0, 1e-9);
    // Either whole neighbour drifts by roughly 2 ms per beat against 120.5, which puts its error
    // near 15 ms and well above this bound.
    EXPECT_GT(e.integerError, 0.008);

    const PracticalBpm none = choosePracticalBpm(99.7, {});
    EXPECT_EQ(none.tempoGridEvidence->integer, 100);
    EXPECT_TRUE(std::isinf(none.tempoGridEvidence->integerError));
    EXPECT_TRUE(std::isinf(none.tempoGridEvidence->halfError));

    EXPECT_EQ(choosePracticalBpm(128, {}).tempoGridEvidence->integer, 128) << "a whole raw tempo is its own choice";
    // Rounding 0.4 to the nearest whole number would give 0, the value that stands for no tempo.
    EXPECT_EQ(choosePracticalBpm(0.4, {}).bpm, 1) << "no candidate below 1";
}

// Zero, negative and non-finite inputs are all treated as no tempo. Unlike a valid tempo without
// beats, they leave the evidence unset.
TEST(ChoosePracticalBpm, NoTempoGivesZeroWithoutEvidence) {
    for (double raw : {0.0, -5.0, std::numeric_limits<double>::infinity(), std::nan("")}) {
        const PracticalBpm p = choosePracticalBpm(raw, {});
        EXPECT_EQ(p.bpm, 0) << raw;
        EXPECT_FALSE(p.halfBpmJustified);
        EXPECT_FALSE(p.tempoGridEvidence);
    }
}

}  // namespace
}  // namespace korvani
