#include "media/audio_decoder.h"

#include "media/memory_input.h"
#include "media/plane_resampler.h"
#include "media/truncation_check.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/mathematics.h>
}

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace korvani {

namespace {

using Planes = std::vector<std::vector<float>>;

struct CodecContextDeleter {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct PacketDeleter {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FrameDeleter {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};

Error failure(const QString& what) { return Error{what}; }

// A reserved plane is filled once, front to back. Large pages cut the page faults of
// that first touch (most of the decoder's time after the codec itself) by a factor of
// 512 where the kernel offers them on request.
void adviseLargePages(std::vector<float>& plane) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kLargePage = 2u << 20;
    const auto begin = reinterpret_cast<std::uintptr_t>(plane.data());
    const std::uintptr_t end = begin + plane.capacity() * sizeof(float);
    const std::uintptr_t first = (begin + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t last = end & ~(kLargePage - 1);
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)plane;
#endif
}

// Audio longer than 20 minutes at 96 kHz is refused by every caller, so a declared length
// beyond this is not worth reserving memory for.
constexpr std::int64_t kMaxReserveFrames = std::int64_t{1201} * 96000;

// Frames the container declares for the stream, at `rate`; none when unknown or only
// guessed from the bit rate.
std::optional<std::int64_t> declaredFrames(const AVFormatContext& format, const AVStream& stream, int rate) {
    if (format.duration_estimation_method == AVFMT_DURATION_FROM_BITRATE) return std::nullopt;
    if (stream.duration == AV_NOPTS_VALUE || stream.duration <= 0 || stream.time_base.num <= 0 ||
        stream.time_base.den <= 0) {
        return std::nullopt;
    }
    return av_rescale_q(stream.duration, stream.time_base, AVRational{1, rate});
}

bool isMp4Family(const AVFormatContext& format) {
    return std::strstr(format.iformat->name, "mp4") != nullptr || std::strstr(format.iformat->name, "mov") != nullptr;
}

// Appends one channel of a frame of any libavutil sample format as float. Converted in
// small blocks and inserted, so the growing plane is written once and never zero-filled.
template <typename T>
void appendTyped(const AVFrame& frame, int channel, bool planar, int channels, float scale, float offset,
                 std::vector<float>& out) {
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
        out.insert(out.end(), block, block + count);
    }
}

Status appendFrame(const AVFrame& frame, Planes& out) {
    const int channels = static_cast<int>(out.size());
    const auto format = static_cast<AVSampleFormat>(frame.format);
    const bool planar = av_sample_fmt_is_planar(format) != 0;
    for (int c = 0; c < channels; ++c) {
        auto& plane = out[static_cast<std::size_t>(c)];
        switch (av_get_packed_sample_fmt(format)) {
        case AV_SAMPLE_FMT_U8: appendTyped<std::uint8_t>(frame, c, planar, channels, 1.0f / 128, 128.0f, plane); break;
        case AV_SAMPLE_FMT_S16: appendTyped<std::int16_t>(frame, c, planar, channels, 1.0f / 32768, 0.0f, plane); break;
        case AV_SAMPLE_FMT_S32: appendTyped<std::int32_t>(frame, c, planar, channels, 1.0f / 2147483648.0f, 0.0f, plane); break;
        case AV_SAMPLE_FMT_S64: appendTyped<std::int64_t>(frame, c, planar, channels, 1.0f / 9223372036854775808.0f, 0.0f, plane); break;
        case AV_SAMPLE_FMT_FLT: appendTyped<float>(frame, c, planar, channels, 1.0f, 0.0f, plane); break;
        case AV_SAMPLE_FMT_DBL: appendTyped<double>(frame, c, planar, channels, 1.0f, 0.0f, plane); break;
        default: return failure(QStringLiteral("unsupported sample format"));
        }
    }
    return succeeded();
}

class StreamDecoder {
public:
    StreamDecoder(AVCodecContext& codec, const DecodeRequest& request, std::int64_t reserveFrames)
        : codec_(codec), request_(request), reserveFrames_(reserveFrames) {}

    // Sends one packet (null: end of stream) and takes every frame it yields.
    Status feed(const AVPacket* packet) {
        int rc = avcodec_send_packet(&codec_, packet);
        // A damaged packet is skipped, as players do; a file that yields nothing fails later.
        if (rc == AVERROR_INVALIDDATA) return succeeded();
        if (rc < 0 && rc != AVERROR_EOF) return failure(QStringLiteral("decoder: %1").arg(averrorText(rc)));
        while (!full()) {
            rc = avcodec_receive_frame(&codec_, frame_.get());
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return succeeded();
            if (rc == AVERROR_INVALIDDATA) continue;
            if (rc < 0) return failure(QStringLiteral("decoder: %1").arg(averrorText(rc)));
            Status taken = take(*frame_);
            av_frame_unref(frame_.get());
            if (!taken) return taken;
        }
        return succeeded();
    }

    Status finish() {
        if (resampler_ && !full()) return resampler_->flush(out_);
        return succeeded();
    }

    bool full() const { return request_.frameLimit >= 0 && frames() > request_.frameLimit; }
    std::int64_t frames() const { return out_.empty() ? 0 : static_cast<std::int64_t>(out_.front().size()); }
    int sourceRate() const { return sourceRate_; }
    Planes& planes() { return out_; }

private:
    Status take(const AVFrame& frame) {
        const int channels = frame.ch_layout.nb_channels;
        if (frame.nb_samples <= 0) return succeeded();
        if (channels <= 0 || frame.sample_rate <= 0) return failure(QStringLiteral("frame without format"));
        if (out_.empty()) {
            sourceRate_ = frame.sample_rate;
            out_.resize(static_cast<std::size_t>(channels));
            for (auto& plane : out_) {
                plane.reserve(static_cast<std::size_t>(reserveFrames_));
                adviseLargePages(plane);
            }
            if (sourceRate_ != request_.sampleRate) {
                auto resampler = PlaneResampler::create(channels, sourceRate_, request_.sampleRate);
                if (!resampler) return resampler.error();
                resampler_ = std::move(resampler).value();
                scratch_.resize(static_cast<std::size_t>(channels));
            }
        } else if (channels != static_cast<int>(out_.size()) || frame.sample_rate != sourceRate_) {
            return failure(QStringLiteral("stream changes its format"));
        }
        if (!resampler_) return appendFrame(frame, out_);
        for (auto& plane : scratch_) plane.clear();
        if (Status converted = appendFrame(frame, scratch_); !converted) return converted;
        std::vector<const float*> planes;
        for (const auto& plane : scratch_) planes.push_back(plane.data());
        return resampler_->process(planes.data(), frame.nb_samples, out_);
    }

    AVCodecContext& codec_;
    const DecodeRequest& request_;
    std::int64_t reserveFrames_;
    std::unique_ptr<AVFrame, FrameDeleter> frame_{av_frame_alloc()};
    std::unique_ptr<PlaneResampler> resampler_;
    Planes out_;
    Planes scratch_;
    int sourceRate_ = 0;
};

}  // namespace

Result<DecodedAudio> decodeAudio(std::span<const std::uint8_t> bytes, const QString& fileName,
                                 const DecodeRequest& request) {
    if (request.sampleRate <= 0) return failure(QStringLiteral("no target sample rate"));
    auto opened = MemoryInput::open(bytes, fileName, request.cancel);
    if (!opened) return opened.error();
    MemoryInput& input = *opened.value();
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

    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (codec == nullptr) return failure(QStringLiteral("no decoder for this codec"));
    std::unique_ptr<AVCodecContext, CodecContextDeleter> context(avcodec_alloc_context3(codec));
    if (!context) return failure(QStringLiteral("out of memory"));
    int rc = avcodec_parameters_to_context(context.get(), stream->codecpar);
    if (rc >= 0) {
        context->pkt_timebase = stream->time_base;
        // Planar output where the decoder offers a choice (FLAC), so channels are read contiguously.
        context->request_sample_fmt = AV_SAMPLE_FMT_FLTP;
        rc = avcodec_open2(context.get(), codec, nullptr);
    }
    if (rc < 0) return failure(QStringLiteral("cannot open decoder: %1").arg(averrorText(rc)));

    const std::optional<std::int64_t> declared = declaredFrames(format, *stream, request.sampleRate);
    std::int64_t reserve = 0;
    if (declared && *declared <= kMaxReserveFrames && (request.frameLimit < 0 || *declared <= request.frameLimit + 1)) {
        // Room for the declared length (plus one codec frame of slack) is reserved up front so
        // the planes never regrow: regrowing would briefly need twice the audio's memory.
        reserve = *declared + 4096;
    }

    StreamDecoder decoder(*context, request, reserve);
    std::unique_ptr<AVPacket, PacketDeleter> packet(av_packet_alloc());
    if (!packet) return failure(QStringLiteral("out of memory"));
    while (!decoder.full()) {
        if (input.cancelled()) return failure(QStringLiteral("cancelled"));
        rc = av_read_frame(&format, packet.get());
        if (rc == AVERROR_EOF) break;
        if (rc < 0) return failure(QStringLiteral("cannot read the file: %1").arg(averrorText(rc)));
        Status fed = packet->stream_index == stream->index ? decoder.feed(packet.get()) : succeeded();
        av_packet_unref(packet.get());
        if (!fed) return fed.error();
    }
    if (input.cancelled()) return failure(QStringLiteral("cancelled"));
    if (!decoder.full()) {
        if (Status drained = decoder.feed(nullptr); !drained) return drained.error();
    }
    if (Status flushed = decoder.finish(); !flushed) return flushed.error();

    Planes& planes = decoder.planes();
    std::int64_t frames = decoder.frames();
    if (frames <= 0) return failure(QStringLiteral("no audio decoded"));
    if (!decoder.full() && declared) {
        // M4A keeps encoder padding after the last real sample; its header has the true length.
        if (isMp4Family(format) && frames > *declared) frames = *declared;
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
    return audio;
}

}  // namespace korvani
