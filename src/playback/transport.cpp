// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "playback/transport.h"
#include "playback/playback_texts.h"

#include <algorithm>

namespace korvani {

Transport::Transport(AudioOutput& output, Metronome& metronome) : output_(output), metronome_(metronome) {}

std::optional<PlaybackAnchor> Transport::anchor() const {
    if (!source_) return std::nullopt;
    return PlaybackAnchor{playStart_, playOffset_};
}

Status Transport::play(const PlaybackTrack& track) {
    stop();
    if (!track.audio || track.audio->frames() <= 0 || track.audio->sampleRate <= 0)
        return Error{texts::noAudioToPlay()};
    if (Status resumed = output_.resume(); !resumed) return resumed;
    metronome_.applyMixer();

    AudioEngine& engine = output_.engine();
    const double rate = track.audio->sampleRate;
    const bool looping = track.loop && track.loop->valid();
    const std::int64_t offset = looping ? track.loop->start : std::clamp<std::int64_t>(track.start, 0, track.audio->frames());
    // A moment the render thread has not reached yet, so not a frame of the start is lost;
    // straight after a stop (one slice switched for another), the frame the stopped source
    // ends on, so the two join without a silent frame.
    double now = engine.currentTime() + output_.startLead();
    if (stoppedAt_ && *stoppedAt_ > engine.currentTime()) now = std::min(now, *stoppedAt_);
    stoppedAt_.reset();
    auto source = engine.startSource(track.audio, now, offset, looping ? track.loop : std::nullopt);
    if (!source) return source.error();
    source_ = *source;
    playStart_ = now;
    playOffset_ = static_cast<double>(offset) / rate;
    startMetronome(track);
    return succeeded();
}

void Transport::stop() {
    metronome_.clear();
    // At the moment a start now would begin, not at once: stopping one slice and playing
    // the next then hands over on one frame instead of leaving the start lead silent.
    if (source_) {
        stoppedAt_ = output_.engine().currentTime() + output_.startLead();
        output_.engine().stopSource(*source_, *stoppedAt_);
    }
    source_.reset();
}

void Transport::startMetronome(const PlaybackTrack& track) {
    // Without a source there is no anchor to place clicks against. During playback this restarts
    // the clicks and leaves the audio running.
    if (!source_ || !track.audio) return;
    const bool looping = track.loop && track.loop->valid();
    metronome_.startMetronome({track.bpm, static_cast<double>(track.audio->sampleRate), track.start,
                               looping ? track.loop : std::nullopt},
                              PlaybackAnchor{playStart_, playOffset_});
}

double Transport::playbackSample(const PlaybackTiming& track, std::optional<double> at) const {
    return korvani::playbackSample(anchor(), track, at.value_or(output_.engine().playheadTime()));
}

bool Transport::pollEnded() {
    // Taken before the `source_` check, so ended sources are collected even when nothing plays.
    // Ids of sources replaced earlier match nothing and are ignored.
    const auto ended = output_.engine().takeEndedSources();
    if (!source_ || std::find(ended.begin(), ended.end(), *source_) == ended.end()) return false;
    // Reset first, so `stop` sends no stop for a source that has already ended and only clears the
    // metronome.
    source_.reset();
    stop();
    return true;
}

}  // namespace korvani
