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

#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
#include <immintrin.h>
#endif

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
// Kept free of data-dependent branches so the loop is packed: audio changes sign every few
// samples, and a mispredicted branch per sample tripled the export time. Zero takes the positive scale whatever its sign: either scale gives 0 there.
inline std::int32_t toPcm24(float sample, double gain) {
    double y = static_cast<double>(sample) * gain;
    y = (y == y) ? y : 0.0;  // NaN
    y = y > 1.0 ? 1.0 : (y < -1.0 ? -1.0 : y);
    const double scale = y < 0.0 ? 8388608.0 : 8388607.0;
    const double scaled = y * scale + 0.5;
    // floor() by truncation: |scaled| <= 2^23 + 0.5 fits easily.
    const auto truncated = static_cast<std::int32_t>(scaled);
    return truncated - static_cast<std::int32_t>(static_cast<double>(truncated) > scaled);
}

constexpr std::size_t kBlockFrames = 1024;

void toPcm24Scalar(const float* in, std::size_t count, double gain, std::int32_t* out) {
    for (std::size_t i = 0; i < count; ++i) out[i] = toPcm24(in[i], gain);
}

#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
#define KORVANI_PACKED_PCM24 1
// The same steps four samples at a time: each lane rounds exactly as toPcm24 does (no fused
// multiply-add: AVX2 alone has none), min and max clamp as its comparisons do once NaN is 0,
// and floor equals its truncation fix-up.
__attribute__((target("avx2"))) void toPcm24Avx2(const float* in, std::size_t count, double gain,
                                                  std::int32_t* out) {
    const __m256d gains = _mm256_set1_pd(gain);
    const __m256d one = _mm256_set1_pd(1.0), minusOne = _mm256_set1_pd(-1.0), zero = _mm256_setzero_pd();
    const __m256d below = _mm256_set1_pd(8388608.0), above = _mm256_set1_pd(8388607.0);
    const __m256d half = _mm256_set1_pd(0.5);
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        __m256d y = _mm256_mul_pd(_mm256_cvtps_pd(_mm_loadu_ps(in + i)), gains);
        y = _mm256_and_pd(y, _mm256_cmp_pd(y, y, _CMP_ORD_Q));  // NaN
        y = _mm256_max_pd(_mm256_min_pd(y, one), minusOne);
        const __m256d scale = _mm256_blendv_pd(above, below, _mm256_cmp_pd(y, zero, _CMP_LT_OQ));
        const __m256d scaled = _mm256_add_pd(_mm256_mul_pd(y, scale), half);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm256_cvttpd_epi32(_mm256_floor_pd(scaled)));
    }
    toPcm24Scalar(in + i, count - i, gain, out + i);
}

bool hasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

void toPcm24Block(const float* in, std::size_t count, double gain, std::int32_t* out) {
#ifdef KORVANI_PACKED_PCM24
    if (hasAvx2()) return toPcm24Avx2(in, count, gain, out);
#endif
    toPcm24Scalar(in, count, gain, out);
}

// Four bytes at once where the machine is little-endian; the fourth is overwritten by the
// next sample, so the last sample of a run is written with its three bytes only.
inline void putLe24Wide(char* at, std::int32_t value) {
    if constexpr (std::endian::native == std::endian::little)
        std::memcpy(at, &value, 4);
    else
        putLe24(at, value);
}

template <int kChannels>
void writeSamples(std::span<const ChannelView> channels, std::size_t first, std::size_t frames,
                  double gain, char* out) {
    std::int32_t converted[kChannels][kBlockFrames];
    for (std::size_t done = 0; done < frames;) {
        const std::size_t block = std::min(kBlockFrames, frames - done);
        for (int c = 0; c < kChannels; ++c)
            toPcm24Block(channels[static_cast<std::size_t>(c)].data() + first + done, block, gain, converted[c]);
        const bool lastBlock = done + block == frames;
        const std::size_t wide = lastBlock ? block - 1 : block;
        for (std::size_t i = 0; i < wide; ++i) {
            for (int c = 0; c < kChannels; ++c) putLe24Wide(out + c * kBytesPerSample, converted[c][i]);
            out += kChannels * kBytesPerSample;
        }
        if (lastBlock) {
            for (int c = 0; c < kChannels; ++c) putLe24(out + c * kBytesPerSample, converted[c][block - 1]);
            out += kChannels * kBytesPerSample;
        }
        done += block;
    }
}

// Whether lowering by `gain` would leave fewer than one in a hundred of the samples that
// sound at full level (at least half a 24-bit step) still sounding: what one corrupt sample
// far above the music does, leaving a file of silence and one click.
bool gainSilences(std::span<const ChannelView> channels, std::size_t first, double gain) {
    const double step = 0.5 / 8388608.0;
    const auto audibleAbove = static_cast<float>(step);
    const auto keptAbove = static_cast<float>(step / gain);
    constexpr std::size_t kBlock = 64 * 1024;
    std::uint64_t remaining = 0;
    for (const ChannelView& channel : channels) remaining += channel.size() - std::min(first, channel.size());
    std::uint64_t audible = 0, kept = 0;
    for (const ChannelView& channel : channels) {
        for (std::size_t at = first; at < channel.size(); at += kBlock) {
            const std::size_t end = std::min(channel.size(), at + kBlock);
            for (std::size_t i = at; i < end; ++i) {
                const float level = std::fabs(channel[i]);
                audible += level >= audibleAbove;
                kept += level >= keptAbove;
            }
            remaining -= end - at;
            // Decided once the rest of the track could not turn it round, even if every
            // sample left sounded and none were kept: for music, after about a hundredth.
            if (kept * 100 >= audible + remaining) return false;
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

Result<WavWriter> WavWriter::prepare(std::span<const ChannelView> channels, int rate, double start,
                                     double headroomDb, const std::optional<WavExportMetadata>& metadata) {
    if (channels.empty() || channels.size() > 2) return Result<WavWriter>::failure(texts::monoOrStereoOnly());
    const std::size_t length = channels[0].size();
    if (!validStart(start, length)) return Result<WavWriter>::failure(texts::invalidCutPoint());
    for (const ChannelView& channel : channels) {
        if (channel.size() != length) return Result<WavWriter>::failure(texts::channelLengthsDiffer());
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
        return Result<WavWriter>::failure(texts::wavTooLarge());

    WavWriter writer;
    writer.channels_.assign(channels.begin(), channels.end());
    writer.first_ = first;
    writer.gain_ = *gain;
    writer.dataSize_ = dataSize;
    writer.pad_ = pad;
    QByteArray& header = writer.header_;
    header = QByteArray(static_cast<qsizetype>(44 + extraSize), Qt::Uninitialized);
    char* out = header.data();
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
    return writer;
}

void WavWriter::writeFrames(std::uint64_t frame, std::uint64_t count, char* out) const {
    if (channels_.size() == 2)
        writeSamples<2>(channels_, first_ + frame, count, gain_, out);
    else
        writeSamples<1>(channels_, first_ + frame, count, gain_, out);
}

void WavWriter::write(std::uint64_t offset, char* out, std::size_t length) const {
    const auto headerSize = static_cast<std::uint64_t>(header_.size());
    const std::uint64_t frameBytes = channels_.size() * kBytesPerSample;
    while (length > 0) {
        std::size_t written = 0;
        if (offset < headerSize) {
            written = static_cast<std::size_t>(std::min<std::uint64_t>(length, headerSize - offset));
            std::memcpy(out, header_.constData() + offset, written);
        } else if (offset - headerSize >= dataSize_) {
            std::memset(out, 0, length);  // the pad byte
            return;
        } else {
            const std::uint64_t at = offset - headerSize;
            const std::uint64_t frame = at / frameBytes;
            const std::uint64_t within = at % frameBytes;
            const std::uint64_t whole = std::min<std::uint64_t>(length / frameBytes, (dataSize_ - at) / frameBytes);
            if (within == 0 && whole > 0) {
                writeFrames(frame, whole, out);
                written = static_cast<std::size_t>(whole * frameBytes);
            } else {
                // A frame cut by the range's edge.
                char one[2 * kBytesPerSample];
                writeFrames(frame, 1, one);
                written = static_cast<std::size_t>(std::min<std::uint64_t>(length, frameBytes - within));
                std::memcpy(out, one + within, written);
            }
        }
        offset += written;
        out += written;
        length -= written;
    }
}

QByteArray WavWriter::file() const {
    QByteArray file(static_cast<qsizetype>(size()), Qt::Uninitialized);
    write(0, file.data(), static_cast<std::size_t>(file.size()));
    return file;
}

Result<QByteArray> encodeWav(std::span<const ChannelView> channels, int rate, double start, double headroomDb,
                             const std::optional<WavExportMetadata>& metadata) {
    const Result<WavWriter> writer = WavWriter::prepare(channels, rate, start, headroomDb, metadata);
    if (!writer) return writer.error();
    return writer->file();
}

}  // namespace korvani
