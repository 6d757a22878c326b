// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "playback/offline_renderer.h"

namespace korvani {

// Two floats per frame: a block of 256 frames takes 512. `blockFrames` must be positive, or
// `renderFrames` would never finish.
OfflineRenderer::OfflineRenderer(int sampleRate, int blockFrames, double outputLatency)
    : engine_(sampleRate), blockFrames_(blockFrames), block_(static_cast<std::size_t>(blockFrames) * 2) {
    engine_.setOutputLatency(outputLatency);
}

std::span<const float> OfflineRenderer::renderBlock() {
    engine_.render(block_.data(), blockFrames_);
    for (int i = 0; i < blockFrames_; ++i) {
        left_.push_back(block_[static_cast<std::size_t>(2 * i)]);
        right_.push_back(block_[static_cast<std::size_t>(2 * i + 1)]);
    }
    // A view of `block_`, which the next call overwrites.
    return block_;
}

void OfflineRenderer::renderFrames(std::int64_t frames) {
    // Rounds up to whole blocks: 600 frames in blocks of 256 render 768.
    for (std::int64_t done = 0; done < frames; done += blockFrames_) renderBlock();
}

}  // namespace korvani
