// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "core/audio/loop_placement.h"

#include <cstdint>
#include <optional>

namespace korvani {

// Where the running playback began: the output clock's time (seconds) and the position in
// the track (seconds) it started from.
struct PlaybackAnchor {
    double playStart = 0;
    double playOffset = 0;
};

// The track as the position needs it, read at the moment of the call.
struct PlaybackTiming {
    double rate = 0;
    std::int64_t start = 0;           // Sample 0
    std::optional<LoopRange> loop;    // the loop when one is set on the track
};

// The playback position in frames (fractional) at output time `at`. Sample 0 when nothing
// plays or `at` is not finite; inside a valid loop the position wraps from its end back to
// its start, so the play head circles the loop as the source does.
double playbackSample(const std::optional<PlaybackAnchor>& anchor, const PlaybackTiming& track, double at);

}  // namespace korvani
