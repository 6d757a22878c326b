// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "core/audio/wav_encoder.h"

#include "core/audio/little_endian.h"
#include "core/audio/audio_texts.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace korvani {
namespace {

constexpr std::uint64_t kMaxRiffSize = 0xFFFFFFFFull;
constexpr int kBytesPerSample = 3;


bool validStart(double start, std::size_t length) {
    return std::isfinite(start) && std::floor(start) == start && start >= 0 &&
           start < static_cast<double>(length);
}

// Largest finite |sample|. An infinite sample (a float WAV can hold one) would make the gain
// 0 and silence the whole export; it is clamped to full scale when written instead, like any
// other over. Works on the IEEE bits: for non-negative floats they order like the values,
// and a signed integer maximum vectorises.
float peakOf(std::span<const float> samples) {
    constexpr std::int32_t kInfinityBits = 0x7F800000;
    std::int32_t peak = 0;
    for (const float sample : samples) {
        const std::int32_t bits = std::bit_cast<std::int32_t>(sample) & 0x7FFFFFFF;
        const std::int32_t counted = bits >= kInfinityBits ? 0 : bits;
        peak = counted > peak ? counted : peak;
    }
    return std::bit_cast<float>(peak);
}

// One sample to 24-bit: gain in double precision, clamp, asymmetric scale (2^23 below 0,
// 2^23 - 1 above), then round half up as roundHalfUp does, inlined for the sample loop.
// Kept free of data-dependent branches: audio changes sign every few samples, and a
// mispredicted branch per sample tripled the export time.
inline std::int32_t toPcm24(float sample, double gain) {
    double y = static_cast<double>(sample) * gain;
    y = (y == y) ? y : 0.0;  // NaN
    y = y > 1.0 ? 1.0 : (y < -1.0 ? -1.0 : y);
    // -0.0 takes the negative scale too; it still gives 0.
    const double scale = 8388607.0 + static_cast<double>(std::signbit(y));
    const double scaled = y * scale + 0.5;
    // floor() by truncation: |scaled| <= 2^23 + 0.5 fits easily.
    const auto truncated = static_cast<std::int32_t>(scaled);
    return truncated - static_cast<std::int32_t>(static_cast<double>(truncated) > scaled);
}

template <int kChannels>
void writeSamples(std::span<const ChannelView> channels, std::size_t first, std::size_t frames,
                  double gain, char* out) {
    const float* left = channels[0].data() + first;
    const float* right = kChannels == 2 ? channels[1].data() + first : nullptr;
    for (std::size_t i = 0; i < frames; ++i) {
        putLe24(out, toPcm24(left[i], gain));
        if constexpr (kChannels == 2) putLe24(out + 3, toPcm24(right[i], gain));
        out += kChannels * kBytesPerSample;
    }
}

// Whether lowering by `gain` would leave fewer than one in a hundred of the samples that
// sound at full level (at least half a 24-bit step) still sounding: what one corrupt sample
// far above the music does, leaving a file of silence and one click.
bool gainSilences(std::span<const ChannelView> channels, std::size_t first, double gain) {
    const double step = 0.5 / 8388608.0;
    const auto audibleAbove = static_cast<float>(step);
    const auto keptAbove = static_cast<float>(step / gain);
    std::uint64_t audible = 0, kept = 0;
    for (const ChannelView& channel : channels) {
        for (std::size_t i = first; i < channel.size(); ++i) {
            const float level = std::fabs(channel[i]);
            audible += level >= audibleAbove;
            kept += level >= keptAbove;
        }
    }
    return kept * 100 < audible;
}

}  // namespace

Result<double> exportGain(std::span<const ChannelView> channels, double start, double headroomDb) {
    const double headroom = std::isnan(headroomDb) ? 0.0 : headroomDb;
    if (headroom == 0) return 1.0;
    if (headroom != -6 && headroom != -8) return Result<double>::failure(texts::invalidHeadroom());

    const double target = std::pow(10.0, headroom / 20);
    // Audio before Sample 0 is not exported, so a click there must not lower the level.
    // A start outside the audio leaves nothing to measure.
    float peak = 0;
    for (const ChannelView& channel : channels) {
        if (!validStart(start, channel.size())) continue;
        peak = std::max(peak, peakOf(channel.subspan(static_cast<std::size_t>(start))));
    }
    if (!(peak > target && peak > 0)) return 1.0;
    const double gain = target / peak;
    if (gainSilences(channels, static_cast<std::size_t>(start), gain))
        return Result<double>::failure(texts::headroomWouldSilence());
    return gain;
}

Result<QByteArray> encodeWav(std::span<const ChannelView> channels, int rate, double start,
                             double headroomDb, const std::optional<WavExportMetadata>& metadata) {
    if (channels.empty() || channels.size() > 2) return Result<QByteArray>::failure(texts::monoOrStereoOnly());
    const std::size_t length = channels[0].size();
    if (!validStart(start, length)) return Result<QByteArray>::failure(texts::invalidCutPoint());
    for (const ChannelView& channel : channels) {
        if (channel.size() != length) return Result<QByteArray>::failure(texts::channelLengthsDiffer());
    }

    const auto channelCount = static_cast<std::uint64_t>(channels.size());
    const auto first = static_cast<std::size_t>(start);
    const std::uint64_t frames = length - first;
    const std::uint64_t dataSize = frames * channelCount * kBytesPerSample;
    const std::uint64_t pad = dataSize % 2;

    const Result<double> gain = exportGain(channels, start, headroomDb);
    if (!gain) return gain.error();

    const std::vector<QByteArray> extraChunks = metadataChunks(metadata);
    std::uint64_t extraSize = 0;
    for (const QByteArray& extra : extraChunks) extraSize += static_cast<std::uint64_t>(extra.size());

    const std::uint64_t riffSize = 36 + extraSize + dataSize + pad;
    const std::uint64_t fileSize = riffSize + 8;
    // The second test only matters where a byte array cannot hold 4 GiB (32-bit builds).
    if (riffSize > kMaxRiffSize ||
        fileSize > static_cast<std::uint64_t>(std::numeric_limits<qsizetype>::max()))
        return Result<QByteArray>::failure(texts::wavTooLarge());

    QByteArray file(static_cast<qsizetype>(fileSize), Qt::Uninitialized);
    char* out = file.data();
    std::memcpy(out, "RIFF", 4);
    putLe32(out + 4, static_cast<std::uint32_t>(riffSize));
    std::memcpy(out + 8, "WAVEfmt ", 8);
    putLe32(out + 16, 16);
    putLe16(out + 20, 1);  // integer PCM
    putLe16(out + 22, static_cast<std::uint16_t>(channelCount));
    putLe32(out + 24, static_cast<std::uint32_t>(rate));
    putLe32(out + 28, static_cast<std::uint32_t>(rate) * static_cast<std::uint32_t>(channelCount) * kBytesPerSample);
    putLe16(out + 32, static_cast<std::uint16_t>(channelCount * kBytesPerSample));
    putLe16(out + 34, 24);
    out += 36;
    for (const QByteArray& extra : extraChunks) {
        std::memcpy(out, extra.constData(), static_cast<std::size_t>(extra.size()));
        out += extra.size();
    }
    std::memcpy(out, "data", 4);
    putLe32(out + 4, static_cast<std::uint32_t>(dataSize));
    out += 8;

    if (channelCount == 2)
        writeSamples<2>(channels, first, frames, *gain, out);
    else
        writeSamples<1>(channels, first, frames, *gain, out);
    if (pad) out[dataSize] = '\0';
    return file;
}

}  // namespace korvani
