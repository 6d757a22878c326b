// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "playback/audio_output.h"

#include <cstdint>
#include <span>
#include <vector>

namespace korvani {

// An output without a device: the caller renders block after block and reads every frame
// that was rendered, so the engine's clock advances exactly as far as the caller says.
// For tests and benchmarks; the blocks go through the same render call a device makes.
class OfflineRenderer final : public AudioOutput {
public:
    explicit OfflineRenderer(int sampleRate, int blockFrames = 256, double outputLatency = 0);

    AudioEngine& engine() override { return engine_; }
    Status resume() override { return succeeded(); }

    // Renders one block and returns it, interleaved stereo.
    std::span<const float> renderBlock();
    // Renders whole blocks until at least `frames` more frames exist.
    void renderFrames(std::int64_t frames);

    // Everything rendered so far, per channel.
    const std::vector<float>& left() const { return left_; }
    const std::vector<float>& right() const { return right_; }
    int blockFrames() const { return blockFrames_; }

private:
    AudioEngine engine_;
    int blockFrames_;
    std::vector<float> block_;
    std::vector<float> left_;
    std::vector<float> right_;
};

}  // namespace korvani
