// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "core/audio/decoded_audio.h"
#include "core/audio/loop_placement.h"

#include <cstdint>
#include <optional>

namespace korvani {

// A read position in a track's decoded audio that runs to the track's end, or round a
// loop: reading past the loop end goes on at the loop start in the same call, so the frame
// after the loop's last one is its first, with none missing and none repeated.
class FrameCursor {
public:
    FrameCursor(const DecodedAudio& audio, std::int64_t position, std::optional<LoopRange> loop);

    // Copies up to `frames` frames into `channels` (one array per channel of the audio);
    // fewer only at the end of a track that does not loop.
    int read(float* const* channels, int frames);
    // Moves on as `read` would, without copying.
    void skip(std::int64_t frames);

    bool atEnd() const { return !loop_ && position_ >= audio_->frames(); }
    std::int64_t position() const { return position_; }

private:
    // Frames that can be read before the next wrap or the end.
    std::int64_t run() const;
    void wrap();

    const DecodedAudio* audio_;
    std::int64_t position_;
    std::optional<LoopRange> loop_;
};

}  // namespace korvani
