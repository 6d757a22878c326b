// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "core/audio/decoded_audio.h"
#include "core/audio/loop_placement.h"
#include "core/audio/playback_position.h"
#include "core/base/result.h"
#include "playback/audio_output.h"
#include "playback/metronome.h"

#include <cstdint>
#include <optional>

namespace korvani {

// A track as playback needs it, taken from the session when play is pressed.
struct PlaybackTrack {
    SharedAudio audio;
    std::int64_t start = 0;          // Sample 0
    double bpm = 0;
    std::optional<LoopRange> loop;   // the track's loop when one is set and valid
};

// Play and stop on the interface thread: one track at a time from Sample 0 to its end, or
// round its loop, with the metronome following the playback when it is on. The owner calls
// pollEnded regularly (with each redraw while playing) to learn of a natural end.
class Transport {
public:
    Transport(AudioOutput& output, Metronome& metronome);

    // Starts `track` now: from its loop start round the loop when it has one, else from
    // Sample 0 to the end. Stops whatever played first. On failure nothing plays and the
    // text says why (the window shows it after "Wiedergabe nicht möglich: ").
    Status play(const PlaybackTrack& track);
    // Silences the metronome's clicks, stops the source, and leaves the transport stopped.
    // Harmless when nothing plays.
    void stop();

    bool playing() const { return source_.has_value(); }
    std::optional<PlaybackAnchor> anchor() const;

    // (Re)starts the metronome on `track`'s grid for the running playback (the metronome
    // switched on, or the tempo changed while playing); does nothing when nothing plays.
    void startMetronome(const PlaybackTrack& track);

    // The play head in frames of `track` at clock time `at`, by default the frame heard now
    // (the clock less the output's latency).
    double playbackSample(const PlaybackTiming& track, std::optional<double> at = std::nullopt) const;

    // Collects the output's finished sources; when the playing one reached its end, stops
    // and returns true.
    bool pollEnded();

private:
    AudioOutput& output_;
    Metronome& metronome_;
    std::optional<SourceId> source_;
    // Where the last stopped source ends (clock seconds): a start made before the render
    // thread gets there begins on that very frame, however long the window took in between.
    std::optional<double> stoppedAt_;
    double playStart_ = 0;
    double playOffset_ = 0;
};

}  // namespace korvani
