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
    Levels(std::span<const ChannelView> channels, std::int64_t frames)
        : channels_(channels), frames_(frames) {}

    std::int64_t frames() const { return frames_; }

    double at(std::int64_t frame) const {
        float level = 0.0f;
        for (const ChannelView& channel : channels_) {
            const float magnitude = std::fabs(channel[static_cast<std::size_t>(frame)]);
            if (magnitude > level) level = magnitude;  // NaN never raises the level
        }
        return level;
    }

    // Largest |sample| of the block as raw IEEE bits. For non-negative floats the bit
    // patterns order like the values (NaN sorts above infinity), and the integer maximum
    // vectorises where a float maximum would not.
    std::uint32_t blockMaxBits(std::int64_t first, std::int64_t count) const {
        std::uint32_t result = 0;
        for (const ChannelView& channel : channels_) {
            const float* samples = channel.data() + first;
            std::uint32_t channelMax = 0;
            for (std::int64_t i = 0; i < count; ++i) {
                const std::uint32_t bits = std::bit_cast<std::uint32_t>(samples[i]) & 0x7FFFFFFFu;
                channelMax = bits > channelMax ? bits : channelMax;
            }
            result = std::max(result, channelMax);
        }
        return result;
    }

private:
    std::span<const ChannelView> channels_;
    std::int64_t frames_;
};

// The bits of the smallest float whose value is >= threshold, so that a whole block can
// be ruled out with `blockMaxBits < bits`. None when no such shortcut is exact.
std::optional<std::uint32_t> thresholdBits(double threshold) {
    if (!(threshold > 0.0) || !std::isfinite(threshold)) return std::nullopt;
    if (threshold > std::numeric_limits<float>::max()) return std::nullopt;
    float value = static_cast<float>(threshold);
    if (static_cast<double>(value) < threshold)
        value = std::nextafter(value, std::numeric_limits<float>::infinity());
    return std::bit_cast<std::uint32_t>(value);
}

}  // namespace

StartDetection detectStart(std::span<const ChannelView> channels, int rate, double db) {
    if (channels.empty()) return {};
    std::int64_t frames = std::numeric_limits<std::int64_t>::max();
    for (const ChannelView& channel : channels)
        frames = std::min(frames, static_cast<std::int64_t>(channel.size()));
    const Levels levels(channels, frames);

    const double threshold = std::pow(10.0, db / 20.0);
    const std::int64_t window = std::max<std::int64_t>(8, roundHalfUpToInt(rate * 0.002));
    const double needed = 0.2 * static_cast<double>(window);
    const std::optional<std::uint32_t> skipBelow = thresholdBits(threshold);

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
            if (levels.blockMaxBits(i, blockFrames) < *skipBelow) {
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
