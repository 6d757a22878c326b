// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "session/player.h"

#include "session/session.h"
#include "playback/playback_texts.h"
#include "session/session_texts.h"
#include "session/track.h"

#include <algorithm>
#include <cmath>

namespace korvani {

namespace {

// The play head moves with the display; 60 Hz is what most displays show.
constexpr int kFrameInterval = 16;

// Gives no loop when loopValid refuses the track's bounds, so playback runs to the end instead.
// The start of playback and the play head both use this, which keeps them on the same rule.
std::optional<LoopRange> loopOf(const Track& track) {
    if (!loopValid(track)) return std::nullopt;
    return LoopRange{track.loopStart, track.loopEnd};
}

}  // namespace

Player::Player(Session& session, OutputFactory makeOutput, QObject* parent)
    : QObject(parent), session_(session), makeOutput_(std::move(makeOutput)) {
    pump_.setInterval(static_cast<int>(kMetronomePumpInterval.count()));
    connect(&pump_, &QTimer::timeout, this, [this] {
        if (metronome_) metronome_->pumpMetronome();
        syncPump();
    });
    frame_.setInterval(kFrameInterval);
    frame_.setTimerType(Qt::PreciseTimer);
    connect(&frame_, &QTimer::timeout, this, &Player::onFrame);
    connect(&session_, &Session::playbackStopped, this, &Player::onStopped);
    connect(&session_, &Session::trackChanged, this, &Player::onTrackChanged);
    connect(&session_, &Session::tempoFinished, this, &Player::onTempoFinished);
}

Player::~Player() {
    // The transport and metronome hold references to the output: they go first.
    transport_.reset();
    // The transport refers to the metronome too, so it is already gone here.
    metronome_.reset();
}

bool Player::ensureOutput() {
    if (output_) return true;
    Result<std::unique_ptr<AudioOutput>> made = makeOutput_ ? makeOutput_() : Error{texts::noAudioOutput()};
    if (!made) {
        emit playbackFailed(made.error());
        return false;
    }
    output_ = std::move(made).value();
    metronome_ = std::make_unique<Metronome>(*output_);
    metronome_->setOn(metronomeOn_);
    metronome_->setAudioMix(audioMix_);
    metronome_->setClickMix(clickMix_);
    transport_ = std::make_unique<Transport>(*output_, *metronome_);
    return true;
}

// A snapshot that shares the audio buffer but copies the other values, so started_ can later be
// compared with the edited track.
PlaybackTrack Player::playbackTrack(const Track& track) const {
    return {track.buffer, track.start, track.bpm, loopOf(track)};
}

bool Player::playing() const { return transport_ && transport_->playing(); }

void Player::pressPlay(const std::function<void()>& clearLoops) {
    // Whether something plays is read first: clearing a playing preview's loop ends it.
    const bool wasPlaying = playing();
    if (clearLoops) clearLoops();
    else session_.clearLoops();
    if (wasPlaying) {
        // When clearing the loops has already ended a preview, this only repeats the clean-up.
        stop();
        return;
    }
    play();
}

void Player::play() {
    const Track* track = session_.current();
    if (track == nullptr || !track->hasAudio()) return;
    if (playing()) {
        // Replaced, not ended: the new source starts on the frame the old one stops, and
        // nothing is redrawn in between (a redraw there could outlast the start lead).
        replacing_ = true;
        stop();
        replacing_ = false;
    }
    if (!ensureOutput()) return;
    started_ = playbackTrack(*track);
    if (Status started = transport_->play(started_); !started) {
        transport_->stop();
        emit playbackFailed(started.error());
        emit stateChanged();
        return;
    }
    session_.setPlaying(track->id);
    frame_.start();
    syncPump();
    emit stateChanged();
    emit frame();
}

// Goes through the session so that stops from here and the session's own take one path.
// stopPlayback() has run onStopped by the time it returns; with no playing id it would announce
// nothing, hence the direct call below.
void Player::stop() {
    // The session announces it; onStopped silences the transport.
    if (!session_.playing().isEmpty()) {
        session_.stopPlayback();
        return;
    }
    onStopped();
}

void Player::onStopped() {
    if (transport_) transport_->stop();
    frame_.stop();
    syncPump();
    started_ = {};
    if (replacing_) return;  // play() goes on at once and announces the new state
    emit stateChanged();
    emit frame();
}

void Player::onFrame() {
    // The transport has already stopped itself at this point; stop() brings the session, the
    // timers and the controls into line.
    if (transport_ && transport_->pollEnded()) {
        stop();
        return;
    }
    emit frame();
}

// Compares the edited track with started_ and does the least that keeps sound and display
// together: a lost loop stops, other bounds restart the source, and a new tempo or Sample 0
// restarts only the clicks. The loop is tested first because a restart takes over the new tempo as
// well.
void Player::onTrackChanged(const QString& id) {
    if (!playing() || id != session_.playing()) return;
    const Track* track = session_.track(id);
    if (track == nullptr || !track->hasAudio()) return;
    const PlaybackTrack now = playbackTrack(*track);
    if (started_.loop && !now.loop) {
        // The loop went off under a playing preview: the preview ends.
        stop();
        return;
    }
    if (now.loop != started_.loop) {
        // Fitted again on a new grid: the source restarts on the new bounds.
        play();
        return;
    }
    if (now.bpm != started_.bpm || now.start != started_.start) {
        started_.bpm = now.bpm;
        started_.start = now.start;
        transport_->startMetronome(started_);
        syncPump();
    }
}

void Player::pressMetronome() {
    const Track* track = session_.current();
    if (track == nullptr || !track->hasAudio() || !tempoValid(track->bpm)) return;
    switchMetronome(!metronomeOn_);
}

void Player::onTempoFinished(const QString& id) {
    const Track* track = session_.current();
    if (!metronomeOn_ || track == nullptr || track->id != id || tempoValid(track->bpm)) return;
    switchMetronome(false);
}

void Player::switchMetronome(bool on) {
    metronomeOn_ = on;
    session_.setMetronomeOn(metronomeOn_);
    if (metronome_) {
        metronome_->setOn(metronomeOn_);
        metronome_->applyMixer();
        if (metronomeOn_ && playing()) transport_->startMetronome(started_);
        else metronome_->clear();
    }
    syncPump();
    emit stateChanged();
    emit frame();
}

void Player::setAudioMix(double mix) {
    // NaN is replaced first because std::clamp would let it through; 1.7 becomes 1.0.
    audioMix_ = std::clamp(std::isnan(mix) ? 0.0 : mix, 0.0, 1.0);
    if (metronome_) {
        metronome_->setAudioMix(audioMix_);
        metronome_->applyMixer();
    }
    emit stateChanged();
}

void Player::setClickMix(double mix) {
    // Same rule as for the audio mix: NaN becomes 0, the rest is held within 0 to 1.
    clickMix_ = std::clamp(std::isnan(mix) ? 0.0 : mix, 0.0, 1.0);
    if (metronome_) {
        metronome_->setClickMix(clickMix_);
        metronome_->applyMixer();
    }
    emit stateChanged();
}

std::optional<double> Player::playhead() const {
    if (!playing()) return std::nullopt;
    // Looked up by the playing id, not the selection, with the track's present Sample 0 and loop.
    const Track* track = session_.track(session_.playing());
    if (track == nullptr || !track->hasAudio()) return std::nullopt;
    return transport_->playbackSample({static_cast<double>(track->buffer->sampleRate), track->start, loopOf(*track)});
}

// Brings the pump timer into step with the metronome. It starts only an inactive timer, since
// starting a running QTimer begins its interval anew and would delay the next pump.
void Player::syncPump() {
    const bool run = metronome_ && metronome_->running();
    if (run && !pump_.isActive()) pump_.start();
    if (!run && pump_.isActive()) pump_.stop();
}

}  // namespace korvani
