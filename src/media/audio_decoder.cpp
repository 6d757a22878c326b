// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "media/audio_decoder.h"

#include "core/base/large_pages.h"

#include "media/ffmpeg_library.h"
#include "media/memory_input.h"
#include "media/plane_resampler.h"
#include "media/truncation_check.h"
#include "media/vorbis_file.h"
#include "media/wav_chunks.h"


extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/mathematics.h>
}

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <type_traits>
#include <vector>

namespace korvani {

namespace {

using Planes = std::vector<std::vector<float>>;

struct CodecContextDeleter {
    const FfmpegLibrary* ff;
    void operator()(AVCodecContext* context) const { ff->avcodec_free_context(&context); }
};
struct PacketDeleter {
    const FfmpegLibrary* ff;
    void operator()(AVPacket* packet) const { ff->av_packet_free(&packet); }
};
struct FrameDeleter {
    const FfmpegLibrary* ff;
    void operator()(AVFrame* frame) const { ff->av_frame_free(&frame); }
};

Error failure(const QString& what) { return Error{what}; }

// Audio longer than 20 minutes at 96 kHz is refused by every caller, so a declared length
// beyond this is not worth reserving memory for.
constexpr std::int64_t kMaxReserveFrames = std::int64_t{1201} * 96000;

// Frames the container declares for the stream, at `rate`; none when unknown or only
// guessed from the bit rate.
std::optional<std::int64_t> declaredFrames(const FfmpegLibrary& ff, const AVFormatContext& format,
                                           const AVStream& stream, int rate) {
    if (format.duration_estimation_method == AVFMT_DURATION_FROM_BITRATE) return std::nullopt;
    if (stream.duration == AV_NOPTS_VALUE || stream.duration <= 0 || stream.time_base.num <= 0 ||
        stream.time_base.den <= 0) {
        return std::nullopt;
    }
    return ff.av_rescale_q(stream.duration, stream.time_base, AVRational{1, rate});
}

bool isMp4Family(const AVFormatContext& format) {
    return std::strstr(format.iformat->name, "mp4") != nullptr || std::strstr(format.iformat->name, "mov") != nullptr;
}

// A float sample that is not a number or infinite (a recorder that died mid-write, a bit
// flipped in an exponent) becomes silence here, before resampling could smear it over its
// neighbours: nothing after decoding can use it, and one such sample must not cost the
// whole track. Samples far outside +-1 are finite and keep their value.
std::int64_t silenceNonFinite(float* samples, std::size_t count) {
    std::int64_t replaced = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (!std::isfinite(samples[i])) {
            samples[i] = 0.0f;
            ++replaced;
        }
    }
    return replaced;
}

// Appends one channel of a frame of any libavutil sample format as float. Converted in
// small blocks and inserted, so the growing plane is written once and never zero-filled.
template <typename T>
void appendTyped(const AVFrame& frame, int channel, bool planar, int channels, float scale, float offset,
                 std::vector<float>& out, std::int64_t& replaced) {
    constexpr int kBlock = 1024;
    float block[kBlock];
    const int frames = frame.nb_samples;
    const T* source = planar ? reinterpret_cast<const T*>(frame.extended_data[channel])
                             : reinterpret_cast<const T*>(frame.extended_data[0]) + channel;
    const int stride = planar ? 1 : channels;
    for (int done = 0; done < frames; done += kBlock) {
        const int count = std::min(kBlock, frames - done);
        const T* from = source + static_cast<std::ptrdiff_t>(done) * stride;
        for (int i = 0; i < count; ++i) block[i] = (static_cast<float>(from[i * stride]) - offset) * scale;
        if constexpr (std::is_floating_point_v<T>) replaced += silenceNonFinite(block, static_cast<std::size_t>(count));
        out.insert(out.end(), block, block + count);
    }
}

Status appendFrame(const FfmpegLibrary& ff, const AVFrame& frame, Planes& out, std::int64_t& replaced) {
    const int channels = static_cast<int>(out.size());
    const auto format = static_cast<AVSampleFormat>(frame.format);
    const bool planar = ff.av_sample_fmt_is_planar(format) != 0;
    for (int c = 0; c < channels; ++c) {
        auto& plane = out[static_cast<std::size_t>(c)];
        switch (ff.av_get_packed_sample_fmt(format)) {
        case AV_SAMPLE_FMT_U8: appendTyped<std::uint8_t>(frame, c, planar, channels, 1.0f / 128, 128.0f, plane, replaced); break;
        case AV_SAMPLE_FMT_S16: appendTyped<std::int16_t>(frame, c, planar, channels, 1.0f / 32768, 0.0f, plane, replaced); break;
        case AV_SAMPLE_FMT_S32: appendTyped<std::int32_t>(frame, c, planar, channels, 1.0f / 2147483648.0f, 0.0f, plane, replaced); break;
        case AV_SAMPLE_FMT_S64: appendTyped<std::int64_t>(frame, c, planar, channels, 1.0f / 9223372036854775808.0f, 0.0f, plane, replaced); break;
        case AV_SAMPLE_FMT_FLT: appendTyped<float>(frame, c, planar, channels, 1.0f, 0.0f, plane, replaced); break;
        case AV_SAMPLE_FMT_DBL: appendTyped<double>(frame, c, planar, channels, 1.0f, 0.0f, plane, replaced); break;
        default: return failure(QStringLiteral("unsupported sample format"));
        }
    }
    return succeeded();
}

// Gathers decoded audio as float planes at the requested rate, whichever decoder it comes
// from: the first block fixes the channel count and rate, later ones must keep them.
class PlaneCollector {
public:
    PlaneCollector(const FfmpegLibrary& ff, const DecodeRequest& request, std::optional<std::int64_t> declared)
        : ff_(ff), request_(request), declared_(declared) {}

    // A libavcodec frame of any sample format.
    Status take(const AVFrame& frame) {
        if (frame.nb_samples <= 0) return succeeded();
        if (Status format = accept(frame.ch_layout.nb_channels, frame.sample_rate); !format) return format;
        if (Status room = makeRoom(frame.nb_samples); !room) return room;
        if (!resampler_) return withinByteLimit(appendFrame(ff_, frame, out_, replaced_));
        for (auto& plane : scratch_) plane.clear();
        if (Status converted = appendFrame(ff_, frame, scratch_, replaced_); !converted) return converted;
        std::vector<const float*> planes;
        for (const auto& plane : scratch_) planes.push_back(plane.data());
        return withinByteLimit(resampler_->process(planes.data(), frame.nb_samples, out_));
    }

    // Float planes, one per channel.
    Status take(const std::vector<const float*>& planes, int frames, int rate) {
        if (frames <= 0) return succeeded();
        if (Status format = accept(static_cast<int>(planes.size()), rate); !format) return format;
        if (Status room = makeRoom(frames); !room) return room;
        const auto count = static_cast<std::size_t>(frames);
        if (!resampler_) {
            for (std::size_t c = 0; c < planes.size(); ++c) {
                out_[c].insert(out_[c].end(), planes[c], planes[c] + frames);
                replaced_ += silenceNonFinite(out_[c].data() + (out_[c].size() - count), count);
            }
            return withinByteLimit(succeeded());
        }
        std::vector<const float*> finite(planes);
        for (std::size_t c = 0; c < planes.size(); ++c) {
            if (std::all_of(planes[c], planes[c] + frames, [](float v) { return std::isfinite(v); })) continue;
            scratch_[c].assign(planes[c], planes[c] + frames);
            replaced_ += silenceNonFinite(scratch_[c].data(), count);
            finite[c] = scratch_[c].data();
        }
        return withinByteLimit(resampler_->process(finite.data(), frames, out_));
    }

    Status finish() {
        if (resampler_ && !full()) return resampler_->flush(out_);
        return succeeded();
    }

    bool full() const { return request_.frameLimit >= 0 && frames() > request_.frameLimit; }
    std::int64_t frames() const { return out_.empty() ? 0 : static_cast<std::int64_t>(out_.front().size()); }
    Planes& planes() { return out_; }
    std::int64_t replacedSamples() const { return replaced_; }

private:
    Status accept(int channels, int rate) {
        if (channels <= 0 || rate <= 0) return failure(QStringLiteral("frame without format"));
        if (!out_.empty()) {
            if (channels != static_cast<int>(out_.size()) || rate != sourceRate_) {
                return failure(QStringLiteral("stream changes its format"));
            }
            return succeeded();
        }
        if (Status declared = withinDeclaredLimits(channels); !declared) return declared;
        sourceRate_ = rate;
        out_.resize(static_cast<std::size_t>(channels));
        roomFrames_ = framesWithinLimits(channels);
        reserve(declared_ && *declared_ + kReserveSlack <= roomFrames_ ? *declared_ + kReserveSlack : roomFrames_);
        if (sourceRate_ != request_.sampleRate) {
            auto resampler = PlaneResampler::create(channels, sourceRate_, request_.sampleRate);
            if (!resampler) return resampler.error();
            resampler_ = std::move(resampler).value();
            scratch_.resize(static_cast<std::size_t>(channels));
        }
        return succeeded();
    }

    // A length the stream declares past the limits is refused before anything is decoded.
    // The slack keeps audio that ends right at a limit (whose header may count the encoder's
    // delay and padding too) for the exact checks on what decodes.
    Status withinDeclaredLimits(int channels) const {
        if (!declared_) return succeeded();
        const std::int64_t slack = *declared_ / 100 + 4 * 1152;
        if (request_.frameLimit >= 0 && *declared_ > request_.frameLimit + slack) return declaredTooLong();
        const auto bytes = static_cast<std::uint64_t>(*declared_ - std::min(slack, *declared_)) *
                           static_cast<std::uint64_t>(channels) * sizeof(float);
        if (bytes > request_.byteLimit) return exceedsByteLimit();
        return succeeded();
    }

    // The most frames per plane the limits let through, plus a codec frame: the largest
    // reservation worth making.
    std::int64_t framesWithinLimits(int channels) const {
        std::int64_t frames = kMaxReserveFrames;
        if (request_.frameLimit >= 0) frames = std::min(frames, request_.frameLimit);
        const std::uint64_t byByteLimit = request_.byteLimit / (static_cast<std::uint64_t>(channels) * sizeof(float));
        frames = static_cast<std::int64_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(frames), byByteLimit));
        return frames + kReserveSlack;
    }

    void reserve(std::int64_t frames) {
        for (auto& plane : out_) {
            plane.reserve(static_cast<std::size_t>(frames));
            // Filled once, front to back: most of the decoder's time after the codec itself
            // went to the page faults of that first touch.
            preferLargePages(plane.data(), plane.capacity() * sizeof(float));
        }
    }

    // Audio that outgrows its reservation (a length unknown, or declared too short) moves
    // once into room for everything the limits allow, untouched until written, instead of
    // doubling: each doubling needs the old and the new copy at once, half again the limit.
    // A block that would pass the byte limit is refused before it is appended: appending it
    // could outgrow even the largest reservation and double the planes at the very end.
    Status makeRoom(std::int64_t incoming) {
        if (out_.empty()) return succeeded();
        if (resampler_) incoming = incoming * request_.sampleRate / sourceRate_ + 256;
        const auto needed = static_cast<std::size_t>(frames() + incoming);
        if (!resampler_ && needed * out_.size() * sizeof(float) > request_.byteLimit) return exceedsByteLimit();
        if (needed > out_.front().capacity()) reserve(std::max<std::int64_t>(roomFrames_, static_cast<std::int64_t>(needed)));
        return succeeded();
    }

    // Checked as each block arrives: the memory never grows past the limit by more than a block.
    Status withinByteLimit(Status appended) const {
        if (!appended) return appended;
        const auto bytes = static_cast<std::uint64_t>(frames()) * out_.size() * sizeof(float);
        if (bytes > request_.byteLimit) return exceedsByteLimit();
        return succeeded();
    }

    // More than the largest codec block (FLAC's 65535 frames) and what a resampler adds to it.
    static constexpr std::int64_t kReserveSlack = 1 << 17;

    const FfmpegLibrary& ff_;
    const DecodeRequest& request_;
    std::optional<std::int64_t> declared_;
    std::int64_t roomFrames_ = 0;
    std::unique_ptr<PlaneResampler> resampler_;
    Planes out_;
    Planes scratch_;
    int sourceRate_ = 0;
    std::int64_t replaced_ = 0;
};

class StreamDecoder {
public:
    StreamDecoder(const FfmpegLibrary& ff, AVCodecContext& codec, PlaneCollector& out)
        : ff_(ff), codec_(codec), out_(out) {}

    // Sends one packet (null: end of stream) and takes every frame it yields.
    Status feed(const AVPacket* packet) {
        int rc = ff_.avcodec_send_packet(&codec_, packet);
        // A damaged packet is skipped, as players do; a file that yields nothing fails later.
        if (rc == AVERROR_INVALIDDATA) return succeeded();
        if (rc < 0 && rc != AVERROR_EOF) return failure(QStringLiteral("decoder: %1").arg(averrorText(ff_, rc)));
        while (!out_.full()) {
            rc = ff_.avcodec_receive_frame(&codec_, frame_.get());
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return succeeded();
            if (rc == AVERROR_INVALIDDATA) continue;
            if (rc < 0) return failure(QStringLiteral("decoder: %1").arg(averrorText(ff_, rc)));
            Status taken = out_.take(*frame_);
            ff_.av_frame_unref(frame_.get());
            if (!taken) return taken;
        }
        return succeeded();
    }

private:
    const FfmpegLibrary& ff_;
    AVCodecContext& codec_;
    PlaneCollector& out_;
    std::unique_ptr<AVFrame, FrameDeleter> frame_{ff_.av_frame_alloc(), FrameDeleter{&ff_}};
};

bool cancelled(const DecodeRequest& request) {
    return request.cancel != nullptr && request.cancel->load(std::memory_order_relaxed);
}

// M4A keeps encoder padding after the last real sample, and its header has the true
// length. Padding is at most a couple of AAC frames; a header that declares far less than
// decodes is damaged (a broken length field once cut a whole track to 544 frames), and the
// decoded frames are the better witness then.
std::int64_t withoutEncoderPadding(std::int64_t frames, std::int64_t declared) {
    constexpr std::int64_t kMostPadding = 3 * 2048;
    if (frames > declared && frames - declared <= kMostPadding) return declared;
    return frames;
}

// The collected planes as the decoded audio, checked against the length the container
// declares; `trimToDeclared` for containers that keep encoder padding past it.
Result<DecodedAudio> collected(PlaneCollector& collector, const DecodeRequest& request,
                               const std::optional<std::int64_t>& declared, bool trimToDeclared) {
    if (Status flushed = collector.finish(); !flushed) return flushed.error();
    Planes& planes = collector.planes();
    std::int64_t frames = collector.frames();
    if (frames <= 0) return failure(QStringLiteral("no audio decoded"));
    if (!collector.full() && declared) {
        if (trimToDeclared) frames = withoutEncoderPadding(frames, *declared);
        // A declared length far beyond what decodes means the file was cut short. Some
        // headers count whole codec frames including the encoder's delay and padding (an
        // MP3's Xing frame count), hence the slack of a few frames.
        const std::int64_t slack = *declared / 100 + 4 * 1152;
        if (frames + slack < *declared) return failure(QStringLiteral("file ends before its declared length"));
    }
    // A header may declare a length that rounds to nothing.
    if (frames <= 0) return failure(QStringLiteral("no audio decoded"));
    for (auto& plane : planes) {
        plane.resize(static_cast<std::size_t>(frames));
        // Give back a reservation that turned out far too large (a header that overstates).
        if (plane.capacity() - plane.size() > plane.size() / 8 + 65536) plane.shrink_to_fit();
    }

    DecodedAudio audio;
    audio.sampleRate = request.sampleRate;
    audio.channels = std::move(planes);
    audio.replacedSamples = collector.replacedSamples();
    return audio;
}

Result<DecodedAudio> decodeWithLibavcodec(std::span<const std::uint8_t> bytes, const QString& fileName,
                                          const DecodeRequest& request) {
    auto opened = MemoryInput::open(bytes, fileName, request.cancel);
    if (!opened) return opened.error();
    MemoryInput& input = *opened.value();
    const FfmpegLibrary& ff = input.library();
    AVFormatContext& format = *input.format();

    AVStream* stream = input.audioStream();
    if (stream == nullptr || stream->codecpar->sample_rate <= 0 || stream->codecpar->ch_layout.nb_channels <= 0) {
        if (Status info = input.findStreamInfo(); !info) return info.error();
        stream = input.audioStream();
    }
    if (stream == nullptr) return failure(QStringLiteral("no audio stream"));
    if (endsBeforeItsFraming(bytes, format.iformat->name)) return failure(QStringLiteral("file is cut short"));
    for (unsigned i = 0; i < format.nb_streams; ++i) {
        if (format.streams[i] != stream) format.streams[i]->discard = AVDISCARD_ALL;
    }

    const AVCodec* codec = ff.avcodec_find_decoder(stream->codecpar->codec_id);
    if (codec == nullptr) return failure(QStringLiteral("no decoder for this codec"));
    std::unique_ptr<AVCodecContext, CodecContextDeleter> context(ff.avcodec_alloc_context3(codec),
                                                                 CodecContextDeleter{&ff});
    if (!context) return failure(QStringLiteral("out of memory"));
    int rc = ff.avcodec_parameters_to_context(context.get(), stream->codecpar);
    if (rc >= 0) {
        context->pkt_timebase = stream->time_base;
        // Planar output where the decoder offers a choice (FLAC), so channels are read contiguously.
        context->request_sample_fmt = AV_SAMPLE_FMT_FLTP;
        rc = ff.avcodec_open2(context.get(), codec, nullptr);
    }
    if (rc < 0) return failure(QStringLiteral("cannot open decoder: %1").arg(averrorText(ff, rc)));

    const std::optional<std::int64_t> declared = declaredFrames(ff, format, *stream, request.sampleRate);
    PlaneCollector collector(ff, request, declared);
    StreamDecoder decoder(ff, *context, collector);
    std::unique_ptr<AVPacket, PacketDeleter> packet(ff.av_packet_alloc(), PacketDeleter{&ff});
    if (!packet) return failure(QStringLiteral("out of memory"));
    while (!collector.full()) {
        if (input.cancelled()) return failure(QStringLiteral("cancelled"));
        rc = ff.av_read_frame(&format, packet.get());
        // Some demuxers answer stray bytes at the very end (a few after the last ADTS frame)
        // with an error instead of the end of file; the framing check above has already
        // refused a file that was cut short, so what remains is the end of the stream.
        if (rc == AVERROR_EOF || (rc < 0 && ff.avio_feof(format.pb))) break;
        if (rc < 0) return failure(QStringLiteral("cannot read the file: %1").arg(averrorText(ff, rc)));
        Status fed = packet->stream_index == stream->index ? decoder.feed(packet.get()) : succeeded();
        ff.av_packet_unref(packet.get());
        if (!fed) return fed.error();
    }
    if (input.cancelled()) return failure(QStringLiteral("cancelled"));
    if (!collector.full()) {
        if (Status drained = decoder.feed(nullptr); !drained) return drained.error();
    }
    return collected(collector, request, declared, isMp4Family(format));
}

Result<DecodedAudio> decodeWithLibvorbisfile(std::span<const std::uint8_t> bytes, const DecodeRequest& request) {
    if (endsBeforeItsFraming(bytes, "ogg")) return failure(QStringLiteral("file is cut short"));
    const Result<const FfmpegLibrary*> loaded = loadFfmpeg();
    if (!loaded) return failure(QStringLiteral("cannot open container: %1").arg(loaded.message()));
    const FfmpegLibrary& ff = **loaded;
    auto opened = VorbisFile::open(bytes);
    if (!opened) return opened.error();
    VorbisFile& file = *opened.value();
    if (file.sampleRate() <= 0) return failure(QStringLiteral("frame without format"));

    std::optional<std::int64_t> declared;
    if (const auto total = file.totalFrames()) declared = ff.av_rescale(*total, request.sampleRate, file.sampleRate());
    PlaneCollector collector(ff, request, declared);
    std::vector<const float*> planes;
    while (!collector.full()) {
        if (cancelled(request)) return failure(QStringLiteral("cancelled"));
        int rate = 0;
        const Result<int> frames = file.read(planes, rate);
        if (!frames) return frames.error();
        if (*frames == 0) break;
        if (Status taken = collector.take(planes, *frames, rate); !taken) return taken.error();
    }
    if (cancelled(request)) return failure(QStringLiteral("cancelled"));
    return collected(collector, request, declared, false);
}

}  // namespace

Result<DecodedAudio> decodeAudio(std::span<const std::uint8_t> whole, const QString& fileName,
                                 const DecodeRequest& request) {
    if (request.sampleRate <= 0) return failure(QStringLiteral("no target sample rate"));
    const std::span<const std::uint8_t> bytes = withFirstWavDataOnly(whole);
    auto audio = decodeWithLibavcodec(bytes, fileName, request);
    if (audio || cancelled(request) || !looksLikeOggVorbis(bytes)) return audio;
    // Vorbis headers that libavformat or libavcodec reject may still be ones libvorbis plays.
    auto second = decodeWithLibvorbisfile(bytes, request);
    const FailureKind kind = second ? FailureKind::Own : second.error().kind;
    if (second || kind == FailureKind::BeyondFrameLimit || kind == FailureKind::BeyondByteLimit) return second;
    return failure(audio.message() + QStringLiteral("; ") + second.message());
}

}  // namespace korvani
