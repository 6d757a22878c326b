// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace korvani {

using ChannelView = std::span<const float>;

// A track's whole file decoded to 32-bit float PCM, one array per channel. Never changed
// after decoding: the session, the analysis job and the export job share one instance
// through SharedAudio, so handing it to a job copies nothing.
struct DecodedAudio {
    int sampleRate = 0;
    std::vector<std::vector<float>> channels;  // 1 or 2, each `frames()` long
    // Samples the file held as NaN or infinity, stored as 0: every sample here is finite.
    std::int64_t replacedSamples = 0;

    std::int64_t frames() const {
        return channels.empty() ? 0 : static_cast<std::int64_t>(channels.front().size());
    }
    int channelCount() const { return static_cast<int>(channels.size()); }
    double durationSeconds() const {
        return sampleRate > 0 ? static_cast<double>(frames()) / sampleRate : 0.0;
    }
    // What the audio costs against the session's decoded-memory limit.
    std::uint64_t memoryCost() const {
        return static_cast<std::uint64_t>(frames()) * static_cast<std::uint64_t>(channelCount()) * 4u;
    }
    std::vector<ChannelView> views() const {
        std::vector<ChannelView> result;
        result.reserve(channels.size());
        for (const auto& channel : channels) result.emplace_back(channel);
        return result;
    }
};

using SharedAudio = std::shared_ptr<const DecodedAudio>;

}  // namespace korvani
