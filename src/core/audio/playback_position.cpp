// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "core/audio/playback_position.h"

#include <cmath>

namespace korvani {

// Adds the time elapsed since the anchor to the offset playback started from, folds the result
// into a valid loop, and converts seconds to frames last. Without a loop the position is not
// capped at the track's end.
double playbackSample(const std::optional<PlaybackAnchor>& anchor, const PlaybackTiming& track, double at) {
    if (!anchor || !std::isfinite(at) || !(track.rate > 0)) return static_cast<double>(track.start);
    double seconds = anchor->playOffset + (at - anchor->playStart);
    if (track.loop && track.loop->valid()) {
        const double loopStart = static_cast<double>(track.loop->start) / track.rate;
        const double duration = static_cast<double>(track.loop->end - track.loop->start) / track.rate;
        double into = std::fmod(seconds - loopStart, duration);
        // fmod() keeps the sign of its first argument, so a position before the loop comes out
        // negative. With a loop from 2 s to 6 s, position 1 s gives -1, then 3, and so 5 s.
        if (into < 0) into += duration;
        seconds = loopStart + into;
    }
    return seconds * track.rate;
}

}  // namespace korvani
