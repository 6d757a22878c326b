// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <cstdint>

namespace korvani {

// What the interface thread asks of one click: a square wave of `frequency` from
// `startFrame` up to (not including) `stopFrame` on the output clock, under the click
// envelope rising to `peak`.
struct ClickVoiceSpec {
    std::uint32_t id = 0;
    std::int64_t startFrame = 0;
    std::int64_t stopFrame = 0;
    double frequency = 0;
    double peak = 0;
};

// One sounding click on the render thread: a slot of the engine's fixed pool, set up in
// place without allocation. The envelope is stepped by a constant factor per frame within
// each exponential segment, each segment beginning from its exact value.
class ClickVoice {
public:
    void begin(const ClickVoiceSpec& spec, double rate);
    // Adds the voice to `out`, frames [firstFrame, firstFrame + frames) of the clock.
    // False once the voice has stopped; it can then be reused.
    bool render(std::int64_t firstFrame, float* out, int frames);
    void silence() { active_ = false; }

    bool active() const { return active_; }
    std::uint32_t id() const { return spec_.id; }

private:
    void seek(std::int64_t index);  // frames since the start

    ClickVoiceSpec spec_{};
    bool active_ = false;
    double rate_ = 0;
    double attackFrames_ = 0;
    double decayEndFrames_ = 0;
    double attackStep_ = 1;
    double decayStep_ = 1;
    // Running state.
    std::int64_t index_ = -1;  // -1 until the first frame has been rendered
    double phase_ = 0;         // in cycles, 0 … 1
    double phaseStep_ = 0;
    double envelope_ = 0;
    double envelopeStep_ = 1;
    int segment_ = 0;          // 0 attack, 1 decay, 2 floor
};

}  // namespace korvani
