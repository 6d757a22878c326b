// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "playback/click_voice.h"

#include "core/audio/click_sound.h"

#include <algorithm>
#include <cmath>

namespace korvani {

// Synthesises a click as a square wave under an envelope that rises, decays and then holds. begin
// precomputes the per-frame steps, the first render that reaches the start calls seek to place
// phase and envelope, and later frames advance them incrementally until a segment boundary calls
// seek again.
void ClickVoice::begin(const ClickVoiceSpec& spec, double rate) {
    spec_ = spec;
    rate_ = rate;
    active_ = spec.stopFrame > spec.startFrame;
    attackFrames_ = kClickAttack * rate;
    decayEndFrames_ = kClickDecayEnd * rate;
    // Multiplying by this once per frame climbs from the floor to the peak over the attack. For a
    // peak 100 times the floor and 50 frames, the factor is about 1.096.
    attackStep_ = std::pow(spec.peak / kClickFloor, 1.0 / attackFrames_);
    decayStep_ = std::pow(kClickFloor / spec.peak, 1.0 / (decayEndFrames_ - attackFrames_));
    phaseStep_ = spec.frequency / rate;
    index_ = -1;
}

void ClickVoice::seek(std::int64_t index) {
    index_ = index;
    const double frames = static_cast<double>(index);
    // Only the fraction of a cycle is kept: 100 frames at 0.015 cycles each make 1.5, so the phase
    // is 0.5.
    phase_ = frames * phaseStep_ - std::floor(frames * phaseStep_);
    envelope_ = clickEnvelope(frames / rate_, spec_.peak);
    if (frames < attackFrames_) {
        segment_ = 0;
        envelopeStep_ = attackStep_;
    } else if (frames < decayEndFrames_) {
        segment_ = 1;
        envelopeStep_ = decayStep_;
    } else {
        segment_ = 2;
        envelopeStep_ = 1;
    }
}

bool ClickVoice::render(std::int64_t firstFrame, float* out, int frames) {
    if (!active_) return false;
    const std::int64_t lastFrame = firstFrame + frames;
    if (spec_.startFrame >= lastFrame) return true;
    const std::int64_t from = std::max(firstFrame, spec_.startFrame);
    // If the stop frame is already past, this falls below `from`: nothing is drawn and the voice
    // is released below.
    const std::int64_t to = std::min(lastFrame, spec_.stopFrame);
    // A voice that arrives late starts where it would be by now: its envelope and phase
    // follow the clock, not the moment the command came in.
    if (index_ < 0) seek(from - spec_.startFrame);
    for (std::int64_t frame = from; frame < to; ++frame) {
        const double square = phase_ < 0.5 ? 1.0 : -1.0;
        out[frame - firstFrame] += static_cast<float>(square * envelope_);
        phase_ += phaseStep_;
        // One subtraction suffices while the frequency is below the sample rate.
        if (phase_ >= 1.0) phase_ -= 1.0;
        ++index_;
        const double next = static_cast<double>(index_);
        // The boundary may fall between frames: with an attack of 220.5 frames, frame 221 is the
        // first of the decay and takes its exact level from seek.
        if (segment_ == 0 && next >= attackFrames_) {
            seek(index_);
        } else if (segment_ == 1 && next >= decayEndFrames_) {
            seek(index_);
        } else {
            envelope_ *= envelopeStep_;
        }
    }
    if (to >= spec_.stopFrame) active_ = false;
    return active_;
}

}  // namespace korvani
