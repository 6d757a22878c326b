// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <cstdint>
#include <optional>

namespace korvani {

// Frames of a track's loop, end exclusive.
struct LoopRange {
    std::int64_t start = 0;
    std::int64_t end = 0;

    // At least two frames: anything shorter is no loop to play.
    bool valid() const { return end > start + 1; }
    friend bool operator==(const LoopRange&, const LoopRange&) = default;
};

// A fitted loop spans four bars of four beats.
inline constexpr int kLoopBeats = 16;

// The track a loop is fitted to: its length, rate, Sample 0 and tempo.
struct LoopTrack {
    std::int64_t frames = 0;
    double rate = 0;
    std::int64_t start = 0;  // Sample 0
    double bpm = 0;
};

// A loop of kLoopBeats beats that starts on a beat of the grid anchored at Sample 0, as
// close as possible to frame `target`, never before Sample 0 and wholly inside the track.
// None when the track has no audio, the tempo is off the grid's range or no complete loop
// fits after Sample 0.
std::optional<LoopRange> placeLoop(const LoopTrack& track, double target);
std::optional<LoopRange> placeLoop(const LoopTrack& track);  // at Sample 0

// The loop fitted again where it is (after Sample 0 or the tempo moved): around the
// current loop start when the current bounds hold a loop, else at Sample 0.
std::optional<LoopRange> ensureLoopRange(const LoopTrack& track, LoopRange current);

}  // namespace korvani
