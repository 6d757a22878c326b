// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "core/audio/detect_start.h"

#include "core/base/rounding.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <optional>

namespace korvani {
namespace {

// Frames looked at together while no onset candidate is open. Small enough to stay in
// cache for both channels, large enough that the per-block bookkeeping vanishes.
constexpr std::int64_t kBlockFrames = 4096;

class Levels {
public:
    explicit Levels(std::span<const ChannelView> channels) : channels_(channels) {}

    double at(std::int64_t frame) const {
        float level = 0.0f;
        for (const ChannelView& channel : channels_) {
            const float magnitude = std::fabs(channel[static_cast<std::size_t>(frame)]);
            if (magnitude > level) level = magnitude;  // NaN never raises the level
        }
        return level;
    }

    // Whether any sample of the block may reach the threshold, given as the IEEE bits
    // of the smallest float at or above it. For non-negative floats the bit patterns
    // order like the values (NaN sorts above infinity, so it is looked at frame by
    // frame), and an integer compare-and-or vectorises where a float maximum would not.
    bool mayReach(std::int64_t first, std::int64_t count, std::int32_t thresholdBits) const {
        if (channels_.size() == 2)
            return mayReach(channels_[0].data() + first, channels_[1].data() + first, count, thresholdBits);
        for (const ChannelView& channel : channels_) {
            const float* samples = channel.data() + first;
            if (mayReach(samples, samples, count, thresholdBits)) return true;
        }
        return false;
    }

private:
    static bool mayReach(const float* a, const float* b, std::int64_t count, std::int32_t thresholdBits) {
        int reached = 0;
        for (std::int64_t i = 0; i < count; ++i) {
            const std::int32_t magnitudeA = std::bit_cast<std::int32_t>(a[i]) & 0x7FFFFFFF;
            const std::int32_t magnitudeB = std::bit_cast<std::int32_t>(b[i]) & 0x7FFFFFFF;
            reached |= (magnitudeA >= thresholdBits) | (magnitudeB >= thresholdBits);
        }
        return reached != 0;
    }

    std::span<const ChannelView> channels_;
};

// The bits of the smallest float whose value is >= threshold, so that a whole block can
// be ruled out by comparing bits. None when no such shortcut is exact.
std::optional<std::int32_t> thresholdBits(double threshold) {
    if (!(threshold > 0.0) || !std::isfinite(threshold)) return std::nullopt;
    if (threshold > std::numeric_limits<float>::max()) return std::nullopt;
    float value = static_cast<float>(threshold);
    if (static_cast<double>(value) < threshold)
        value = std::nextafter(value, std::numeric_limits<float>::infinity());
    return std::bit_cast<std::int32_t>(value);
}

}  // namespace

StartDetection detectStart(std::span<const ChannelView> channels, int rate, double db) {
    if (channels.empty()) return {};
    std::int64_t frames = std::numeric_limits<std::int64_t>::max();
    for (const ChannelView& channel : channels)
        frames = std::min(frames, static_cast<std::int64_t>(channel.size()));
    const Levels levels(channels);

    const double threshold = std::pow(10.0, db / 20.0);
    const std::int64_t window = std::max<std::int64_t>(8, roundHalfUpToInt(rate * 0.002));
    const double needed = 0.2 * static_cast<double>(window);
    const std::optional<std::int32_t> skipBelow = thresholdBits(threshold);

    std::optional<std::int64_t> candidate;
    std::int64_t count = 0;
    std::optional<std::int64_t> onset;

    std::int64_t i = 0;
    while (i < frames && !onset) {
        // Silent stretches are the expensive case (a silent 20-minute track is scanned
        // whole); with no candidate open, a block wholly below the threshold changes
        // nothing and is skipped after one vectorised pass.
        if (!candidate && skipBelow) {
            const std::int64_t blockFrames = std::min(kBlockFrames, frames - i);
            if (!levels.mayReach(i, blockFrames, *skipBelow)) {
                i += blockFrames;
                continue;
            }
        }
        const std::int64_t blockEnd = std::min(frames, i + kBlockFrames);
        for (; i < blockEnd; ++i) {
            if (levels.at(i) >= threshold) {
                if (!candidate) candidate = i;
                ++count;
                if (static_cast<double>(count) >= needed) {
                    onset = candidate;
                    break;
                }
            } else if (candidate && i - *candidate > window) {
                candidate.reset();
                count = 0;
            }
        }
    }
    if (!onset) return {};

    const double floor = 0.1 * threshold;
    std::int64_t position = *onset;
    while (position > 0 && levels.at(position - 1) >= floor) --position;
    return StartDetection{position, false};
}

}  // namespace korvani
