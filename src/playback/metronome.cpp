// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "playback/metronome.h"

#include "core/audio/click_sound.h"

#include <algorithm>
#include <cmath>

namespace korvani {

namespace {

// `std::clamp` would let NaN through, so a value that is not finite, infinity included, becomes 0.
double clampMix(double mix) { return std::isfinite(mix) ? std::clamp(mix, 0.0, 1.0) : 0.0; }

}  // namespace

Metronome::Metronome(AudioOutput& output) : output_(output) {}

void Metronome::setAudioMix(double mix) { audioMix_ = clampMix(mix); }

void Metronome::setClickMix(double mix) { clickMix_ = clampMix(mix); }

void Metronome::applyMixer() {
    AudioEngine& engine = output_.engine();
    const double now = engine.currentTime();
    // Changes still pending from an earlier call are cancelled first, so only the new targets
    // shape the levels from `now` on.
    engine.cancelBusChanges(Bus::Music, now);
    engine.cancelBusChanges(Bus::Click, now);
    engine.setBusTarget(Bus::Music, on_ ? audioMix_ : 1.0, now, kMixTimeConstant);
    engine.setBusTarget(Bus::Click, on_ ? clickMix_ : 0.0, now, kMixTimeConstant);
}

void Metronome::startMetronome(const ClickGrid& grid, const PlaybackAnchor& anchor) {
    // Comes before the `on_` check, so a call while off still silences clicks from the previous
    // playback.
    clear();
    if (!on_) return;
    applyMixer();
    schedule_ = ClickSchedule::start(grid, anchor);
    pumpMetronome();
}

void Metronome::pumpMetronome() {
    if (!on_ || !schedule_) return;
    const double now = output_.engine().currentTime();
    // Voices that are over are dropped on each pump, which keeps the list from growing through a
    // long playback.
    forgetFinishedVoices(now);
    for (const ScheduledClick& click : schedule_->pump(now)) scheduleClick(click.at, click.accented);
}

void Metronome::scheduleClick(double at, bool accented) {
    AudioEngine& engine = output_.engine();
    if (at < engine.currentTime() - kClickLateLimit) return;
    applyMixer();
    const auto voice = engine.scheduleClick(at, at + kClickLength, clickFrequency(accented), clickPeak(accented));
    // Only a voice the engine accepted is kept, since `clear` needs its id to stop it.
    if (voice) voices_.push_back({*voice, at + kClickLength});
}

void Metronome::clear() {
    schedule_.reset();
    AudioEngine& engine = output_.engine();
    // The voices are stopped while their ids are still known; emptying the list first would leave
    // clicks already scheduled ahead to sound.
    for (const ScheduledVoice& voice : voices_) engine.stopVoice(voice.id);
    voices_.clear();
}

void Metronome::forgetFinishedVoices(double now) {
    std::erase_if(voices_, [now](const ScheduledVoice& voice) { return voice.stopAt < now; });
}

}  // namespace korvani
