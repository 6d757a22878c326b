// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "core/base/result.h"
#include "playback/frame_cursor.h"

#include <cstdint>
#include <memory>
#include <vector>

typedef struct soxr* soxr_t;

namespace korvani {

// Converts a track played through a FrameCursor to the output's rate as it plays (libsoxr,
// high quality, one thread). The resampler reads the cursor, so a loop reaches it as one
// unbroken signal and stays seamless at the new rate. Created and primed on the interface
// thread: priming runs the first output blocks, which is when libsoxr sets up its buffers,
// and keeps them for the first pulls, so pulling on the render thread does not allocate.
// The analysis resampler (media/) converts whole signals at once; this one streams.
class StreamResampler {
public:
    // `cursor` must outlive the resampler; `maxFrames` is the largest pull.
    static Result<std::unique_ptr<StreamResampler>> create(FrameCursor& cursor, int channels, double inRate,
                                                           double outRate, int maxFrames);
    ~StreamResampler();
    StreamResampler(const StreamResampler&) = delete;
    StreamResampler& operator=(const StreamResampler&) = delete;

    // Writes `frames` (at most maxFrames) frames into `channels`; fewer once the cursor's
    // track has ended and the filter has run out. Render thread.
    int pull(float* const* channels, int frames);
    // Drops `frames` frames of output, as a late start needs. Render thread.
    void discard(std::int64_t frames);

private:
    StreamResampler(FrameCursor& cursor, int channels, int maxFrames);
    static std::size_t supply(void* state, const void** data, std::size_t requested);
    int produce(float* const* channels, int frames);

    FrameCursor& cursor_;
    int channels_;
    int maxFrames_;
    soxr_t soxr_ = nullptr;
    // Input handed to libsoxr, one array per channel, and the pointers to them.
    std::vector<std::vector<float>> input_;
    std::vector<float*> inputPointers_;
    // Output made while priming, served first.
    std::vector<std::vector<float>> primed_;
    std::int64_t primedFrames_ = 0;
    std::int64_t primedRead_ = 0;
    bool ended_ = false;         // the track ended while priming
    std::int64_t supplied_ = 0;  // input frames handed to libsoxr
    std::vector<std::vector<float>> discardBuffer_;
    std::vector<float*> discardPointers_;
    std::vector<float*> outputPointers_;
    std::vector<float> interleaved_;  // libsoxr's output before it is split into channels
};

}  // namespace korvani
