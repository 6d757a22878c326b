// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "core/audio/decoded_audio.h"
#include "core/audio/loop_placement.h"
#include "core/base/result.h"
#include "playback/frame_cursor.h"
#include "playback/stream_resampler.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace korvani {

// What a buffer source plays: a track's audio from `offset` (track frames), starting at
// `startFrame` of the output clock, to the track's end or round `loop`.
struct SourceSpec {
    SharedAudio audio;
    std::int64_t startFrame = 0;
    std::int64_t offset = 0;
    std::optional<LoopRange> loop;
};

// One playing track on the render thread. Everything it needs is allocated when it is
// made, on the interface thread (its buffers, and the resampler when the track's rate is
// not the output's); rendering only reads and writes that. It holds its audio alive; the
// engine hands the source back to the interface thread to be freed there.
class BufferSource {
public:
    static Result<std::unique_ptr<BufferSource>> create(SourceSpec spec, double outputRate, int maxFrames);

    // Adds the source to `left` and `right`, frames [firstFrame, firstFrame + frames) of
    // the clock (at most maxFrames). False once the track has ended. A source that is
    // rendered for the first time after its start frame starts where it would be by now,
    // so its position always follows the clock.
    bool render(std::int64_t firstFrame, float* left, float* right, int frames);

private:
    explicit BufferSource(SourceSpec spec);

    SourceSpec spec_;
    FrameCursor cursor_;
    std::unique_ptr<StreamResampler> resampler_;
    std::vector<std::vector<float>> scratch_;
    std::vector<float*> scratchPointers_;
    bool started_ = false;
};

}  // namespace korvani
