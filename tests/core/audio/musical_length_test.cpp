// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "core/audio/musical_length.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace korvani {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// At 44100 Hz and 120 BPM one bar is 88200 frames; 2 ms is 88.2 frames.
TEST(MusicalLength, NearestStandardLengthAndPerfectLoop) {
    struct Case {
        double samples;
        std::optional<int> nearestBars;
        double deviationSamples;
        double deviationMs;
        bool perfect;
    };
    // The distance in bars decides whether a length gets a bar count, not its share of the whole.
    // 1.25 bars miss 1 by 0.25 bars and still count as 1, while 40 bars miss 32 by the same 25
    // percent, but that is 8 bars, so they get none. A miss of half a bar is already too far.
    const Case cases[] = {
        {705600, 8, 0, 0, true},
        {705688, 8, 88, 88 / 44.1, true},
        {705700, 8, 100, 100 / 44.1, false},
        {687960, 8, -17640, -400, false},
        {264600, std::nullopt, 88200, 2000, false},    // 3 bars: tie goes to 2
        {529200, std::nullopt, 176400, 4000, false},   // 6 bars: tie goes to 4
        {132300, std::nullopt, 44100, 1000, false},    // 1.5 bars: tie goes to 1
        {3528000, std::nullopt, 705600, 16000, false}, // 40 bars: nearest is 32
        {110250, 1, 22050, 500, false},                // 1.25 bars is still close
        {44100, std::nullopt, -44100, -1000, false},   // half a bar
    };
    for (const Case& c : cases) {
        // Total grows with start, so both passes describe the same length. A result that used
        // total alone would fail at 12345.
        for (const double start : {0.0, 12345.0}) {
            const auto length = musicalLength(start + c.samples, start, 44100, 120);
            ASSERT_TRUE(length) << c.samples;
            EXPECT_EQ(length->samples, static_cast<std::int64_t>(c.samples));
            EXPECT_EQ(length->nearestBars, c.nearestBars) << c.samples;
            EXPECT_DOUBLE_EQ(length->deviationSamples, c.deviationSamples) << c.samples;
            EXPECT_NEAR(length->deviationMs, c.deviationMs, 1e-9) << c.samples;
            EXPECT_EQ(length->perfect, c.perfect) << c.samples;
        }
    }
    // The call leaves out beatsPerBar, and 32 beats in 8 bars pin the default at 4.
    const auto eight = musicalLength(705600, 0, 44100, 120);
    EXPECT_DOUBLE_EQ(eight->seconds, 16);
    EXPECT_DOUBLE_EQ(eight->beats, 32);
    EXPECT_DOUBLE_EQ(eight->bars, 8);
}

TEST(MusicalLength, ToleranceIsAtLeastOneFrame) {
    // At 400 Hz, 2 ms is 0.8 frames: one frame off still counts as perfect, two do not.
    EXPECT_TRUE(musicalLength(801, 0, 400, 120)->perfect);
    // One bar is 800 frames here (400 * 60 / 120 * 4), so the two lengths are 1 and 2 frames over.
    EXPECT_FALSE(musicalLength(802, 0, 400, 120)->perfect);
}

// Each row breaks one rule: start must be a whole number, not negative and less than total, total
// must be whole and finite, and rate, tempo and beats per bar must be positive numbers.
TEST(MusicalLength, InvalidInputGivesNone) {
    struct Case { double total; double start; double rate; double bpm; double beatsPerBar; };
    const Case cases[] = {
        {1000, 1000, 44100, 120, 4}, {1000, 2000, 44100, 120, 4}, {1000, -1, 44100, 120, 4},
        {0, 0, 44100, 120, 4},       {1000.5, 0, 44100, 120, 4},  {1000, 0.5, 44100, 120, 4},
        {kNaN, 0, 44100, 120, 4},    {1000, kNaN, 44100, 120, 4}, {1000, 0, 0, 120, 4},
        {1000, 0, kNaN, 120, 4},     {1000, 0, 44100, 0, 4},      {1000, 0, 44100, -120, 4},
        {1000, 0, 44100, kNaN, 4},   {1000, 0, 44100, 120, 0},    {1000, 0, 44100, 120, kNaN},
        {std::numeric_limits<double>::infinity(), 0, 44100, 120, 4},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(musicalLength(c.total, c.start, c.rate, c.bpm, c.beatsPerBar))
            << c.total << " " << c.start << " " << c.rate << " " << c.bpm;
        // The slices refuse the same input, but report it as an empty list rather than an empty
        // optional.
        EXPECT_TRUE(loopPreviewSegments(c.total, c.start, c.rate, c.bpm, c.beatsPerBar).empty());
    }
}

// Bars count from 1 and lastBar is included, while end is the first frame after the slice. Bars 1
// to 4 from frame 0 therefore end at 352800, where bar 5 starts.
struct Span { int firstBar; int lastBar; std::int64_t start; std::int64_t end; };

// All slices of one call share the same bar count, so it is passed once rather than in every Span.
void expectSegments(const std::vector<LoopPreviewSegment>& segments, int bars,
                    std::initializer_list<Span> expected) {
    // A wrong count has to leave the helper here, because the loop below indexes segments by the
    // position in expected.
    ASSERT_EQ(segments.size(), expected.size());
    int index = 0;
    for (const Span& span : expected) {
        const LoopPreviewSegment& segment = segments[static_cast<std::size_t>(index)];
        EXPECT_EQ(segment.index, index);
        EXPECT_EQ(segment.bars, bars);
        EXPECT_EQ(segment.firstBar, span.firstBar);
        EXPECT_EQ(segment.lastBar, span.lastBar);
        EXPECT_EQ(segment.startSample, span.start);
        EXPECT_EQ(segment.endSample, span.end);
        ++index;
    }
}

// The slice length follows the track: 8 bars are cut into 4-bar slices, 3 bars into a 2-bar slice
// and a single bar into a 1-bar slice. Bar lines are counted from start, not from frame 0 of the
// file.
TEST(LoopPreviewSegments, BarAlignedSlicesFromSampleZero) {
    expectSegments(loopPreviewSegments(705600, 0, 44100, 120), 4,
                   {{1, 4, 0, 352800}, {5, 8, 352800, 705600}});
    // 8 bars less 50 frames still has 8 complete bars; the last slice stops at the end.
    expectSegments(loopPreviewSegments(706550, 1000, 44100, 120), 4,
                   {{1, 4, 1000, 353800}, {5, 8, 353800, 706550}});
    // 3 bars: one 2-bar slice, the third bar gets none.
    expectSegments(loopPreviewSegments(265600, 1000, 44100, 120), 2, {{1, 2, 1000, 177400}});
    // 82687.5 frames per bar at 128 BPM: the end rounds half up.
    expectSegments(loopPreviewSegments(500 + 82688 + 40000, 500, 44100, 128), 1, {{1, 1, 500, 83188}});
}

// The limit lies at 88200 - 88.2 = 88111.8 frames, so 88112 holds a bar and 88111 does not. The
// accepted slice ends at 88112, the end of the audio, and not at the full bar line.
TEST(LoopPreviewSegments, LastBarMayMissItsEndBy2Ms) {
    expectSegments(loopPreviewSegments(88112, 0, 44100, 120), 1, {{1, 1, 0, 88112}});
    EXPECT_TRUE(loopPreviewSegments(88111, 0, 44100, 120).empty());
}

// 1200 seconds at 174 BPM are 870 bars, enough for 217 slices of 4 bars, so the cap is what ends
// the list at bar 256.
TEST(LoopPreviewSegments, AtMost64Slices) {
    const auto segments = loopPreviewSegments(1200.0 * 44100, 0, 44100, 174);
    ASSERT_EQ(segments.size(), 64u);
    const double framesPerBar = 4 * 44100 * 60 / 174.0;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        EXPECT_EQ(segments[i].bars, 4);
        // Each start is rounded from its own exact product. Adding up rounded slice lengths would
        // drift, since one slice is 243310.34 frames long.
        EXPECT_EQ(segments[i].startSample, std::llround(std::floor(i * 4 * framesPerBar + 0.5)));
    }
    EXPECT_EQ(segments.back().lastBar, 256);
    EXPECT_EQ(segments.back().endSample, 15571862);  // 256 bars of 60827.586… frames
}

}  // namespace
}  // namespace korvani
