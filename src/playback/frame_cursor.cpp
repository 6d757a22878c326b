// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "playback/frame_cursor.h"

#include <algorithm>
#include <cstring>

namespace korvani {

// The cursor keeps only a pointer to `audio`, which must therefore outlive it.
FrameCursor::FrameCursor(const DecodedAudio& audio, std::int64_t position, std::optional<LoopRange> loop)
    : audio_(&audio), position_(std::clamp<std::int64_t>(position, 0, audio.frames())) {
    // A loop that is invalid or reaches outside the audio is dropped, and the cursor then runs to
    // the track's end. `read` relies on this bound when it copies.
    if (loop && loop->valid() && loop->start >= 0 && loop->end <= audio.frames()) loop_ = loop;
    wrap();
}

void FrameCursor::wrap() {
    // The modulo covers an overshoot of several rounds: with a loop from 100 to 150, position 270
    // becomes 100 + 170 % 50 = 120. A position before the loop start is left alone, so the lead-in
    // plays once.
    if (loop_ && position_ >= loop_->end) position_ = loop_->start + (position_ - loop_->start) % (loop_->end - loop_->start);
}

std::int64_t FrameCursor::run() const {
    return (loop_ ? loop_->end : audio_->frames()) - position_;
}

int FrameCursor::read(float* const* channels, int frames) {
    int done = 0;
    while (done < frames) {
        const std::int64_t available = run();
        if (available <= 0) break;  // the end of a track that does not loop
        const int count = static_cast<int>(std::min<std::int64_t>(available, frames - done));
        for (std::size_t c = 0; c < audio_->channels.size(); ++c)
            std::memcpy(channels[c] + done, audio_->channels[c].data() + position_, static_cast<std::size_t>(count) * sizeof(float));
        done += count;
        position_ += count;
        // Leaves the position below the loop end, so with a loop `run` has frames again.
        wrap();
    }
    return done;
}

void FrameCursor::skip(std::int64_t frames) {
    if (frames <= 0) return;
    if (loop_) {
        position_ += frames;
        wrap();
    } else {
        position_ = std::min(audio_->frames(), position_ + frames);
    }
}

}  // namespace korvani
