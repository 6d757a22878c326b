// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "core/analysis/fine_tempo.h"

#include <gtest/gtest.h>

#include <cmath>

namespace korvani {
namespace {

constexpr double kOnsetFrame = 512.0 / 44100;  // the beat tracker's tick resolution

// Four 30-second tempo sections of a steady track at `bpm`, each ticking on the grid that
// starts at `phase`, as the beat tracker gives them: quantised to its onset frames, the
// section's tempo estimate off by `trackerError` BPM. `offBeat` sections track the off-beat.
std::vector<BeatTrackerSection> sections(double bpm, double trackerError, int offBeat = 0, double phase = 0.21) {
    const double period = 60.0 / bpm;
    std::vector<BeatTrackerSection> out;
    for (int s = 0; s < 4; ++s) {
        BeatTrackerSection section{bpm + trackerError, 0.9, s * 24.75, s * 24.75 + 30, {}};
        const double shift = s < offBeat ? period / 2 : 0;
        for (double t = phase + shift; t < section.end; t += period)
            if (t >= section.start) section.ticks.push_back(std::round(t / kOnsetFrame) * kOnsetFrame);
        out.push_back(section);
    }
    return out;
}

TEST(FineTempo, FindsTheWholeTempoTheSectionsMissed) {
    struct Case {
        double bpm;
        double trackerError;  // what the beat tracker's own tempo was off by
        double practical;     // what the practical tempo chose
        std::optional<double> offer;
    };
    const Case cases[] = {
        {165, -0.6, 164, 165.0},      // lossy and fast: the sections' grid chose one BPM low
        {148, 2.8, 151, 148.0},       // a tracker tempo 3 BPM off
        {160, 0.7, 161, 160.0},
        {128, 0.2, 128, std::nullopt},  // already exact: nothing offered
        {123.7, 0.4, 124, std::nullopt},  // 0.3 BPM away is below what a click is for
        {97.37, 0.6, 98, 97.37},       // no whole number near: the fit itself
        {140.5, -0.4, 140, 140.5},    // half a BPM is offered as the half it is
        {140.5, 0.8, 141, 140.5},
        {90.5, 0.3, 90.5, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto fine = measureFineTempo(sections(c.bpm, c.trackerError), c.bpm + c.trackerError, c.practical);
        ASSERT_TRUE(fine.has_value()) << c.bpm;
        EXPECT_NEAR(fine->bpm, c.bpm, 0.011) << c.bpm;
        EXPECT_GT(fine->strength, 0.95) << c.bpm;
        EXPECT_EQ(fine->offer, c.offer) << c.bpm << " shown as " << c.practical;
    }
}

TEST(FineTempo, WeakOrScarceEvidenceOffersNothing) {
    // Two of four sections on the off-beat: the grid holds in none of its phases.
    const auto split = measureFineTempo(sections(165, -0.6, 2), 164.4, 164);
    ASSERT_TRUE(split.has_value());
    EXPECT_LT(split->strength, 0.8);
    EXPECT_FALSE(split->offer.has_value());

    // One section only (30 s) still counts; 31 ticks do not.
    auto one = sections(120, 0.5);
    one.resize(1);
    EXPECT_TRUE(measureFineTempo(one, 120.5, 121).has_value());
    one[0].ticks.resize(31);
    EXPECT_FALSE(measureFineTempo(one, 120.5, 121).has_value());

    EXPECT_FALSE(measureFineTempo({}, 120, 120).has_value());
    EXPECT_FALSE(measureFineTempo(sections(120, 0), 0, 0).has_value());
    EXPECT_FALSE(measureFineTempo(sections(120, 0), std::nan(""), 0).has_value());
}

TEST(FineTempo, SectionsAtAnotherRateAndStrayTicksAreLeftOut) {
    // A section tracked at double tempo (its ticks on every half beat) joins the winning
    // cluster octave-aligned; its ticks would halve the coherence.
    auto mixed = sections(165, -0.6);
    BeatTrackerSection doubled{329, 0.5, 100, 130, {}};
    for (double t = 100.21; t < 130; t += 60.0 / 330) doubled.ticks.push_back(t);
    mixed.push_back(doubled);
    // A stray onset between two beats and a tick that is not a number.
    mixed[1].ticks.push_back(40.1);
    mixed[2].ticks.push_back(std::nan(""));
    const auto fine = measureFineTempo(mixed, 164.4, 164);
    ASSERT_TRUE(fine.has_value());
    EXPECT_NEAR(fine->bpm, 165, 0.011);
    EXPECT_EQ(fine->offer, 165.0);
}

}  // namespace
}  // namespace korvani
