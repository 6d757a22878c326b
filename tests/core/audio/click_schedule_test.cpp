// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "core/audio/beat_grid.h"
#include "core/audio/click_schedule.h"
#include "core/audio/click_sound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace korvani {
namespace {

constexpr double kFrame = 1.0 / 44100;

// Pumps every 40 ms from `from` to `to` as the interface thread's timer does.
std::vector<ScheduledClick> pumpEvery40ms(ClickSchedule& schedule, double from, double to) {
    std::vector<ScheduledClick> clicks;
    for (double now = from; now < to; now += 0.04)
        for (const ScheduledClick& click : schedule.pump(now)) clicks.push_back(click);
    return clicks;
}

TEST(BeatGrid, BarsStartOnMultiplesOfFourOnBothSidesOfSampleZero) {
    struct Case {
        std::int64_t beat;
        bool bar;
    };
    for (const Case c : {Case{0, true}, {4, true}, {-4, true}, {-8, true}, {1, false}, {-1, false}, {-3, false}, {7, false}})
        EXPECT_EQ(isBarBeat(c.beat), c.bar) << c.beat;
    EXPECT_TRUE(gridTempoValid(20));
    EXPECT_TRUE(gridTempoValid(400));
    EXPECT_FALSE(gridTempoValid(19.999));
    EXPECT_FALSE(gridTempoValid(std::nan("")));
}

// 120 BPM, Sample 0 at 0.5 s, playback from Sample 0 starting at clock 3.0.
TEST(ClickSchedule, LinearClicksStartAtPlaybackWithAnAccentEveryFourthBeat) {
    const ClickGrid grid{120, 44100, 22050, std::nullopt};
    auto schedule = ClickSchedule::start(grid, {3.0, 0.5});
    ASSERT_TRUE(schedule);
    EXPECT_FALSE(schedule->looping());
    const auto clicks = pumpEvery40ms(*schedule, 3.0, 7.0);
    ASSERT_EQ(clicks.size(), 9u);  // 3.0 … 7.0 and the look-ahead past 7 s
    for (std::size_t i = 0; i < clicks.size(); ++i) {
        EXPECT_DOUBLE_EQ(clicks[i].at, 3.0 + 0.5 * static_cast<double>(i));
        EXPECT_EQ(clicks[i].beat, static_cast<std::int64_t>(i));
        EXPECT_EQ(clicks[i].accented, i % 4 == 0) << i;
    }
    EXPECT_EQ(clickFrequency(true), 2400);
    EXPECT_EQ(clickFrequency(false), 1700);
    EXPECT_EQ(clickPeak(true), 0.78);
    EXPECT_EQ(clickPeak(false), 0.52);
}

// Playback from between two beats (Sample 0 at 0.5 s, from 1.3 s): the first click is the
// next beat, k = 2 at 1.5 s, 0.2 s after the start.
TEST(ClickSchedule, LinearClicksFromMidBeatBeginWithTheNextBeat) {
    auto schedule = ClickSchedule::start({120, 44100, 22050, std::nullopt}, {10.0, 1.3});
    ASSERT_TRUE(schedule);
    EXPECT_EQ(schedule->nextBeat(), 2);
    EXPECT_NEAR(schedule->nextTime(), 10.2, 1e-12);
    // Playback from before Sample 0: negative beats, accented at -4 too.
    auto early = ClickSchedule::start({120, 44100, 22050, std::nullopt}, {0.0, -1.5});
    ASSERT_TRUE(early);
    EXPECT_EQ(early->nextBeat(), -4);
    EXPECT_EQ(early->pump(0.0).front().accented, true);
}

// 100 BPM, Sample 0 at 0.25 s, loop 2.0 … 4.4 s: beats at 0.25 + 0.6 k.
TEST(ClickSchedule, LoopClicksRepeatEveryCycleWithinAFrame) {
    const ClickGrid grid{100, 44100, 11025, LoopRange{88200, 194040}};
    const double playStart = 1.0;
    auto schedule = ClickSchedule::start(grid, {playStart, 2.0});
    ASSERT_TRUE(schedule);
    ASSERT_TRUE(schedule->looping());
    const std::vector<LoopClickEvent> expected{{0.05, 3}, {0.65, 4}, {1.25, 5}, {1.85, 6}};
    ASSERT_EQ(schedule->loopEvents().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(schedule->loopEvents()[i].offset, expected[i].offset, 1e-9);
        EXPECT_EQ(schedule->loopEvents()[i].beat, expected[i].beat);
    }
    const auto clicks = pumpEvery40ms(*schedule, playStart, playStart + 3 * 2.4 - 0.2);
    ASSERT_EQ(clicks.size(), 12u);
    for (std::size_t i = 0; i < clicks.size(); ++i) {
        const double cycle = static_cast<double>(i / 4);
        const LoopClickEvent& event = expected[i % 4];
        EXPECT_NEAR(clicks[i].at, playStart + cycle * 2.4 + event.offset, kFrame) << i;
        EXPECT_EQ(clicks[i].accented, event.beat == 4) << i;
    }
}

TEST(ClickSchedule, AStartMidPlaybackLandsOnTheSameGrid) {
    const ClickGrid grid{128, 48000, 7000, std::nullopt};
    const PlaybackAnchor anchor{2.0, 7000.0 / 48000};
    auto fromTheStart = ClickSchedule::start(grid, anchor);
    const auto all = pumpEvery40ms(*fromTheStart, 2.0, 8.0);
    // Started 2.5 s into the playback, pumped from then on.
    auto later = ClickSchedule::start(grid, anchor);
    std::vector<ScheduledClick> joined;
    for (const ScheduledClick& click : pumpEvery40ms(*later, 4.5, 8.0))
        if (click.at < 7.5) joined.push_back(click);
    std::vector<ScheduledClick> tail;
    for (const ScheduledClick& click : all)
        if (click.at >= 4.5 - kClickLateLimit && click.at < 7.5) tail.push_back(click);
    ASSERT_EQ(joined.size(), tail.size());
    ASSERT_FALSE(joined.empty());
    for (std::size_t i = 0; i < joined.size(); ++i) {
        EXPECT_NEAR(joined[i].at, tail[i].at, 1e-9);
        EXPECT_EQ(joined[i].beat, tail[i].beat);
        EXPECT_EQ(joined[i].accented, tail[i].accented);
    }
}

TEST(ClickSchedule, AStalledTimerSkipsClicksInsteadOfPlayingThemLate) {
    auto schedule = ClickSchedule::start({120, 44100, 0, std::nullopt}, {0.0, 0.0});
    ASSERT_EQ(schedule->pump(0.0).size(), 1u);
    // The next pump comes 3 s late: only the beat within 20 ms and the look-ahead.
    const auto clicks = schedule->pump(3.01);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_DOUBLE_EQ(clicks[0].at, 3.0);
    EXPECT_TRUE(schedule->pump(3.05).empty());
}

TEST(ClickSchedule, LimitsKeepEveryPumpShort) {
    // A loop too short for a beat gets no schedule.
    EXPECT_FALSE(ClickSchedule::start({100, 44100, 0, LoopRange{13230, 22050}}, {0.0, 0.3}));
    EXPECT_FALSE(ClickSchedule::start({10, 44100, 0, std::nullopt}, {0.0, 0.0}));
    // A 20-minute loop at 400 BPM has 8000 beats; only the first 4096 get a click.
    EXPECT_EQ(loopClickEvents(0, 0.15, 0, 1200).size(), kMaxLoopClickEvents);
    // A 21-frame loop holding one beat repeats it every 21 frames: a pump stops at 128.
    auto dense = ClickSchedule::start({120, 44100, 0, LoopRange{0, 21}}, {0.0, 0.0});
    ASSERT_TRUE(dense);
    EXPECT_EQ(dense->pump(0.0).size(), static_cast<std::size_t>(kMaxClicksPerPump));
    // After a stall it catches up at most 10000 steps per pump, so it stays behind.
    const auto afterStall = dense->pump(100.0);
    ASSERT_FALSE(afterStall.empty());
    EXPECT_LT(afterStall.front().at, 100.0 - kClickLateLimit);
}

TEST(ClickSound, EnvelopeRisesToItsPeakAndDecaysToTheFloor) {
    struct Case {
        double seconds;
        double gain;
    };
    const Case cases[] = {
        {0, 0.0001}, {0.00075, std::sqrt(0.0001 * 0.78)}, {0.0015, 0.78},
        {0.0015 + 0.0635 / 2, std::sqrt(0.78 * 0.0001)}, {0.065, 0.0001}, {0.069, 0.0001},
        {0.07, 0}, {-0.001, 0},
    };
    for (const Case& c : cases) EXPECT_NEAR(clickEnvelope(c.seconds, 0.78), c.gain, 1e-9) << c.seconds;
}

}  // namespace
}  // namespace korvani
