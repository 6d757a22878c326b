// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "core/audio/loop_placement.h"

#include "core/audio/beat_grid.h"
#include "core/base/rounding.h"

#include <algorithm>
#include <cmath>

namespace korvani {

// Snaps a loop to the beat grid by turning the target frame into a whole beat number and that
// number back into a frame, each step held within the room the track leaves. The other two
// functions only choose a target and hand over to this one.
std::optional<LoopRange> placeLoop(const LoopTrack& track, double target) {
    if (track.frames <= 0 || !(track.rate > 0) || !gridTempoValid(track.bpm) || !std::isfinite(target))
        return std::nullopt;
    const double period = beatPeriodFrames(track.rate, track.bpm);
    // Rounded once over all 16 beats, not per beat: a period of 22050.3 frames gives 352804.8, so
    // 352805, where rounding each beat first would lose five frames.
    const std::int64_t length = roundHalfUpToInt(kLoopBeats * period);
    const std::int64_t latestStart = track.frames - length;
    if (length >= track.frames || track.start > latestStart) return std::nullopt;
    // The last beat from which a whole loop still fits. With 49000 frames of room and a period of
    // 22050, 2.22 is floored to beat 2.
    const auto lastBeat = static_cast<std::int64_t>(std::floor(static_cast<double>(latestStart - track.start) / period));
    if (lastBeat < 0) return std::nullopt;

    // Halves round up, so a target before Sample 0 lands on beat 0 by the clamp.
    const std::int64_t beat = std::clamp(roundHalfUpToInt((target - static_cast<double>(track.start)) / period),
                                         std::int64_t{0}, lastBeat);
    // Rounding to a whole frame can step just past a limit, hence the second clamp.
    const std::int64_t start = std::clamp(roundHalfUpToInt(static_cast<double>(track.start) + static_cast<double>(beat) * period),
                                          track.start, latestStart);
    return LoopRange{start, std::min(track.frames, start + length)};
}

std::optional<LoopRange> placeLoop(const LoopTrack& track) {
    return placeLoop(track, static_cast<double>(track.start));
}

std::optional<LoopRange> ensureLoopRange(const LoopTrack& track, LoopRange current) {
    if (track.frames <= 0) return std::nullopt;
    // An old loop start may now lie off the grid or outside the track; placeLoop() pulls it back
    // in.
    const std::int64_t target = current.valid() ? current.start : track.start;
    return placeLoop(track, static_cast<double>(target));
}

}  // namespace korvani
