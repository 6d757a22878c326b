// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "core/audio/loop_placement.h"
#include "core/audio/playback_position.h"

#include <gtest/gtest.h>

#include <limits>

namespace korvani {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// At 120 BPM and 44100 Hz a beat is 22050 frames and a loop 352800; at 128 BPM a beat is
// 20671.875 frames and a loop 330750.
TEST(PlaceLoop, LandsOnTheNearestBeatThatLeavesRoomForTheLoop) {
    struct Case {
        const char* what;
        LoopTrack track;
        double target;
        std::optional<LoopRange> loop;
    };
    const Case cases[] = {
        {"beat 4.49 rounds to 4", {1000000, 44100, 1000, 120}, 100000, LoopRange{89200, 442000}},
        {"fractional period", {1000000, 44100, 1000, 128}, 100000, LoopRange{104359, 435109}},
        {"before Sample 0", {1000000, 44100, 1000, 120}, -50000, LoopRange{1000, 353800}},
        {"no target means Sample 0", {1000000, 44100, 1000, 120}, 1000, LoopRange{1000, 353800}},
        {"past the last beat (B = 29)", {1000000, 44100, 1000, 120}, 9e9, LoopRange{640450, 993250}},
        {"half a beat rounds up", {1000000, 44100, 1000, 120}, 1000 + 11025, LoopRange{23050, 375850}},
        {"half a beat early rounds up to 0", {1000000, 44100, 1000, 120}, 1000 - 11025, LoopRange{1000, 353800}},
        {"exactly one loop fits", {353800, 44100, 1000, 120}, 100000, LoopRange{1000, 353800}},
        {"one frame short", {353799, 44100, 1000, 120}, 1000, std::nullopt},
        {"loop as long as the track", {352800, 44100, 0, 120}, 0, std::nullopt},
        {"Sample 0 too late", {1000000, 44100, 700000, 120}, 700000, std::nullopt},
        {"tempo too slow", {1000000, 44100, 1000, 19.99}, 1000, std::nullopt},
        {"tempo too fast", {1000000, 44100, 1000, 400.01}, 1000, std::nullopt},
        {"tempo not known", {1000000, 44100, 1000, kNaN}, 1000, std::nullopt},
        {"no audio", {0, 44100, 0, 120}, 0, std::nullopt},
        {"target not a number", {1000000, 44100, 1000, 120}, kNaN, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto loop = placeLoop(c.track, c.target);
        EXPECT_EQ(loop, c.loop) << c.what;
        if (loop) {
            EXPECT_GE(loop->start, c.track.start) << c.what;
            EXPECT_LE(loop->end, c.track.frames) << c.what;
        }
    }
    EXPECT_EQ(placeLoop({1000000, 44100, 1000, 120}), (LoopRange{1000, 353800}));
}

TEST(EnsureLoopRange, RefitsAroundTheCurrentStartOrAtSampleZero) {
    const LoopTrack at120{1000000, 44100, 1000, 120};
    EXPECT_EQ(ensureLoopRange(at120, {89200, 442000}), (LoopRange{89200, 442000}));
    // The tempo changed to 128: beat 4.27 of the new grid, 83687.5 rounded up.
    EXPECT_EQ(ensureLoopRange({1000000, 44100, 1000, 128}, {89200, 442000}), (LoopRange{83688, 414438}));
    // Sample 0 moved past the old loop start: the loop moves to the new beat 0.
    EXPECT_EQ(ensureLoopRange({1000000, 44100, 100000, 120}, {89200, 442000}), (LoopRange{100000, 452800}));
    // Bounds that hold no loop (cleared, or a single frame) fit at Sample 0.
    EXPECT_EQ(ensureLoopRange(at120, {0, 0}), (LoopRange{1000, 353800}));
    EXPECT_EQ(ensureLoopRange(at120, {500000, 500001}), (LoopRange{1000, 353800}));
    EXPECT_EQ(ensureLoopRange({0, 44100, 0, 120}, {0, 0}), std::nullopt);
    EXPECT_EQ(ensureLoopRange({353799, 44100, 1000, 120}, {1000, 353800}), std::nullopt);
}

TEST(PlaybackSample, FollowsTheClockAndWrapsInsideTheLoop) {
    const PlaybackTiming linear{44100, 22050, std::nullopt};
    const PlaybackAnchor fromSampleZero{10.0, 0.5};
    EXPECT_DOUBLE_EQ(playbackSample(fromSampleZero, linear, 10.0), 22050);
    EXPECT_DOUBLE_EQ(playbackSample(fromSampleZero, linear, 11.25), 22050 + 1.25 * 44100);
    // Nothing plays, or no time: Sample 0.
    EXPECT_DOUBLE_EQ(playbackSample(std::nullopt, linear, 11.0), 22050);
    EXPECT_DOUBLE_EQ(playbackSample(fromSampleZero, linear, kNaN), 22050);
    EXPECT_DOUBLE_EQ(playbackSample(fromSampleZero, linear, std::numeric_limits<double>::infinity()), 22050);

    // A loop of 352800 frames (8 s) from 89200.
    const PlaybackTiming looped{44100, 1000, LoopRange{89200, 442000}};
    const PlaybackAnchor fromLoop{2.0, 89200.0 / 44100};
    struct Case {
        double at;
        double sample;
    };
    const Case cases[] = {
        {2.0, 89200},
        {2.5, 89200 + 22050},
        {9.999, 89200 + 7.999 * 44100},
        {10.0, 89200},            // the end wraps to the start
        {10.5, 89200 + 22050},
        {26.5, 89200 + 22050},    // three cycles on
        {1.0, 89200 + 7 * 44100}, // before the start it wraps backwards
    };
    for (const Case& c : cases) EXPECT_NEAR(playbackSample(fromLoop, looped, c.at), c.sample, 1e-6) << c.at;
    // The loop fields are read at the call: an invalid loop plays on linearly.
    const PlaybackTiming oneFrame{44100, 1000, LoopRange{89200, 89201}};
    EXPECT_NEAR(playbackSample(fromLoop, oneFrame, 10.5), 89200 + 8.5 * 44100, 1e-6);
}

}  // namespace
}  // namespace korvani
