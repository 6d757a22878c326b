// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "media/container_probe.h"
#include "media/wav_chunks.h"

#include "media/ffmpeg_library.h"
#include "media/memory_input.h"
#include "media/vorbis_file.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace korvani {

namespace {

// The OpusHead identification header: "OpusHead", version, channel count, pre-skip, then
// the encoder's input sample rate as little-endian 32 bits at byte 12. libavformat always
// reports 48000 (the codec's own rate), so the header is read directly.
std::optional<std::uint32_t> opusInputRate(const AVCodecParameters& codec) {
    if (codec.extradata == nullptr || codec.extradata_size < 19) return std::nullopt;
    const std::uint8_t* head = codec.extradata;
    if (std::memcmp(head, "OpusHead", 8) != 0) return std::nullopt;
    return static_cast<std::uint32_t>(head[12]) | static_cast<std::uint32_t>(head[13]) << 8 |
           static_cast<std::uint32_t>(head[14]) << 16 | static_cast<std::uint32_t>(head[15]) << 24;
}

std::optional<double> declaredDuration(const AVFormatContext& format, const AVStream& stream) {
    // A duration guessed from the bit rate can be wildly off (raw ADTS AAC); better none.
    if (format.duration_estimation_method == AVFMT_DURATION_FROM_BITRATE) return std::nullopt;
    if (stream.duration != AV_NOPTS_VALUE && stream.duration > 0 && stream.time_base.den > 0) {
        return static_cast<double>(stream.duration) * stream.time_base.num / stream.time_base.den;
    }
    if (format.duration != AV_NOPTS_VALUE && format.duration > 0) {
        return static_cast<double>(format.duration) / AV_TIME_BASE;
    }
    return std::nullopt;
}

Result<ContainerInfo> probeWithLibavformat(std::span<const std::uint8_t> bytes, const QString& fileName) {
    auto opened = MemoryInput::open(bytes, fileName);
    if (!opened) return opened.error();
    MemoryInput& input = *opened.value();

    AVStream* stream = input.audioStream();
    if (stream == nullptr || stream->codecpar->sample_rate <= 0 ||
        stream->codecpar->ch_layout.nb_channels <= 0) {
        // Rate and channels of MP3, FLAC and raw AAC come only from their first packets.
        if (Status info = input.findStreamInfo(); !info) return info.error();
        stream = input.audioStream();
    }
    if (stream == nullptr) return Error{QStringLiteral("no audio stream")};

    const AVCodecParameters& codec = *stream->codecpar;
    ContainerInfo info;
    info.container = QString::fromUtf8(input.format()->iformat->name);
    if (codec.codec_id == AV_CODEC_ID_OPUS) {
        info.codec = QStringLiteral("Opus");
        const auto rate = opusInputRate(codec);
        info.sampleRate = rate && *rate <= 1'000'000'000u ? static_cast<int>(*rate) : 0;
    } else {
        info.codec = QString::fromUtf8(input.library().avcodec_get_name(codec.codec_id));
        info.sampleRate = std::max(codec.sample_rate, 0);
    }
    if (codec.ch_layout.nb_channels > 0) info.channels = codec.ch_layout.nb_channels;
    info.durationSeconds = declaredDuration(*input.format(), *stream);
    return info;
}

// The same fields as libavformat reports for Ogg Vorbis, read by libvorbisfile.
Result<ContainerInfo> probeWithLibvorbisfile(std::span<const std::uint8_t> bytes) {
    const Result<const FfmpegLibrary*> ff = loadFfmpeg();
    if (!ff) return Error{QStringLiteral("cannot open container: %1").arg(ff.message())};
    auto opened = VorbisFile::open(bytes);
    if (!opened) return opened.error();
    const VorbisFile& file = *opened.value();
    ContainerInfo info;
    info.container = QStringLiteral("ogg");
    info.codec = QString::fromUtf8((*ff)->avcodec_get_name(AV_CODEC_ID_VORBIS));
    info.sampleRate = file.sampleRate();
    info.channels = file.channels();
    if (const auto frames = file.totalFrames(); frames && info.sampleRate > 0) {
        info.durationSeconds = static_cast<double>(*frames) / info.sampleRate;
    }
    return info;
}

}  // namespace

Result<ContainerInfo> probeContainer(std::span<const std::uint8_t> whole, const QString& fileName) {
    const std::span<const std::uint8_t> bytes = withFirstWavDataOnly(whole);
    auto info = probeWithLibavformat(bytes, fileName);
    if (info || !looksLikeOggVorbis(bytes)) return info;
    // Vorbis headers that libavformat rejects may still be ones libvorbis plays.
    auto vorbis = probeWithLibvorbisfile(bytes);
    if (vorbis) return vorbis;
    return info;
}

}  // namespace korvani
