// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "core/audio/click_schedule.h"

#include "core/audio/beat_grid.h"

#include <algorithm>
#include <cmath>

namespace korvani {

namespace {

// Tolerances that keep a beat lying exactly on a bound (up to rounding) on the right side.
constexpr double kBeatIndexSlack = 1e-9;
constexpr double kBoundSlack = 1e-6;

// Index of the first beat at or after `from`, negative before beatZero. The slack comes off before
// rounding up: a quotient of 2.0000000001, meant as 2, stays 2 instead of skipping to beat 3.
std::int64_t firstBeatFrom(double beatZero, double period, double from) {
    return static_cast<std::int64_t>(std::ceil((from - beatZero) / period - kBeatIndexSlack));
}

}  // namespace

std::vector<LoopClickEvent> loopClickEvents(double beatZero, double period, double loopStart, double loopEnd) {
    std::vector<LoopClickEvent> events;
    std::int64_t k = firstBeatFrom(beatZero, period, loopStart);
    double beat = beatZero + static_cast<double>(k) * period;
    while (beat < loopEnd - kBoundSlack && events.size() < kMaxLoopClickEvents) {
        // A beat may lie up to a microsecond before the loop start through rounding; it still
        // counts, and its offset is clamped to 0.
        if (beat >= loopStart - kBoundSlack) events.push_back({std::max(0.0, beat - loopStart), k});
        ++k;
        beat = beatZero + static_cast<double>(k) * period;
    }
    return events;
}

std::optional<ClickSchedule> ClickSchedule::start(const ClickGrid& grid, const PlaybackAnchor& anchor) {
    // Written as a negation so that a NaN rate is refused too, before it divides the grid start.
    if (!gridTempoValid(grid.bpm) || !(grid.rate > 0)) return std::nullopt;
    const double period = beatPeriodSeconds(grid.bpm);
    const double beatZero = static_cast<double>(grid.start) / grid.rate;
    ClickSchedule schedule;
    schedule.playStart_ = anchor.playStart;
    if (grid.loop && grid.loop->valid()) {
        const double loopStart = static_cast<double>(grid.loop->start) / grid.rate;
        const double loopEnd = static_cast<double>(grid.loop->end) / grid.rate;
        schedule.events_ = loopClickEvents(beatZero, period, loopStart, loopEnd);
        if (schedule.events_.empty()) return std::nullopt;
        schedule.looping_ = true;
        schedule.duration_ = loopEnd - loopStart;
        // Counting begins at cycle 0 even when the playback has been running for a while; pump
        // then advances past the clicks that are over.
        schedule.nextTime_ = anchor.playStart + schedule.events_.front().offset;
        return schedule;
    }
    std::int64_t k = firstBeatFrom(beatZero, period, anchor.playOffset);
    double beat = beatZero + static_cast<double>(k) * period;
    while (beat < anchor.playOffset - kBoundSlack) {
        ++k;
        beat = beatZero + static_cast<double>(k) * period;
    }
    schedule.period_ = period;
    schedule.beat_ = k;
    // playOffset is the track position heard at playStart. With beatZero 0, period 0.5, playOffset
    // 1.2 and playStart 10, the first beat is 3 at 1.5 s, due at 10.3.
    schedule.nextTime_ = anchor.playStart + (beat - anchor.playOffset);
    return schedule;
}

// The index is valid because start gives no schedule for a loop without events and advance wraps
// position_ at the end.
std::int64_t ClickSchedule::nextBeat() const { return looping_ ? events_[position_].beat : beat_; }

void ClickSchedule::advance() {
    if (looping_) {
        if (++position_ == events_.size()) {
            position_ = 0;
            ++cycle_;
        }
        // From the anchor each time, so no rounding piles up over long loops.
        nextTime_ = playStart_ + static_cast<double>(cycle_) * duration_ + events_[position_].offset;
    } else {
        ++beat_;
        nextTime_ += period_;
    }
}

std::vector<ScheduledClick> ClickSchedule::pump(double now) {
    for (int i = 0; i < kMaxAdvancesPerPump && nextTime_ < now - kClickLateLimit; ++i) advance();
    std::vector<ScheduledClick> clicks;
    const double horizon = now + kClickLookAhead;
    // Each click returned also advances the schedule, so overlapping horizons repeat nothing:
    // after a pump at 0 has covered up to 0.12, one at 0.1 continues from there to 0.22.
    while (nextTime_ <= horizon && clicks.size() < static_cast<std::size_t>(kMaxClicksPerPump)) {
        const std::int64_t beat = nextBeat();
        clicks.push_back({nextTime_, beat, isBarBeat(beat)});
        advance();
    }
    return clicks;
}

}  // namespace korvani
