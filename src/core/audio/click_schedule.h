// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "core/audio/loop_placement.h"
#include "core/audio/playback_position.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace korvani {

// The metronome's look-ahead scheduling as numbers: which beats of the Sample 0 grid sound
// when on the output clock. A coarse timer asks for the clicks up to a short horizon ahead
// and the output plays each at its exact time.
inline constexpr double kClickLookAhead = 0.12;     // seconds ahead of the clock
inline constexpr double kClickLateLimit = 0.02;     // older clicks are skipped, not played late
inline constexpr int kMaxClicksPerPump = 128;
inline constexpr int kMaxAdvancesPerPump = 10000;
inline constexpr std::size_t kMaxLoopClickEvents = 4096;

// One beat inside a loop: its offset from the loop start (seconds) and its beat index.
struct LoopClickEvent {
    double offset = 0;
    std::int64_t beat = 0;

    friend bool operator==(const LoopClickEvent&, const LoopClickEvent&) = default;
};

// A click to play: output time, beat index, and whether it starts a bar.
struct ScheduledClick {
    double at = 0;
    std::int64_t beat = 0;
    bool accented = false;
};

// The grid and the playback the clicks follow.
struct ClickGrid {
    double bpm = 0;
    double rate = 0;
    std::int64_t start = 0;          // Sample 0, beat 0
    std::optional<LoopRange> loop;   // set when the playback loops
};

// The beats inside [loopStart, loopEnd) seconds of the grid, at most kMaxLoopClickEvents.
std::vector<LoopClickEvent> loopClickEvents(double beatZero, double period, double loopStart, double loopEnd);

// The scheduler's state while a playback runs: linear (beat after beat) or loop (the loop's
// beats, cycle after cycle). Both are anchored to the playback's start on the clock, so a
// schedule made in the middle of a playback lands on the same grid as one made with it.
class ClickSchedule {
public:
    // None when the tempo is off the grid's range or a loop holds no beat.
    static std::optional<ClickSchedule> start(const ClickGrid& grid, const PlaybackAnchor& anchor);

    bool looping() const { return looping_; }
    double nextTime() const { return nextTime_; }
    std::int64_t nextBeat() const;
    const std::vector<LoopClickEvent>& loopEvents() const { return events_; }

    void advance();

    // Skips what is older than now − kClickLateLimit, then returns the clicks up to
    // now + kClickLookAhead, each once; within the per-pump limits.
    std::vector<ScheduledClick> pump(double now);

private:
    ClickSchedule() = default;

    bool looping_ = false;
    double nextTime_ = 0;
    // Linear form.
    double period_ = 0;
    std::int64_t beat_ = 0;
    // Loop form.
    std::vector<LoopClickEvent> events_;
    std::size_t position_ = 0;
    std::int64_t cycle_ = 0;
    double duration_ = 0;
    double playStart_ = 0;
};

}  // namespace korvani
