// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "media/memory_input.h"

#include "media/ffmpeg_library.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

#include <algorithm>
#include <cstring>
#include <mutex>

namespace korvani {

namespace {

// Lets libavformat demux a byte span in memory through custom I/O callbacks. `open` builds the
// chain in a fixed order: the object, the I/O buffer, the AVIOContext, the format context, and
// then avformat_open_input, which already reads through the callbacks. They receive the
// MemoryInput itself as their opaque pointer, so its address must not change while the contexts
// exist. Reads and seeks share the cursor position_. The bytes and the cancel flag are borrowed
// and must outlive the object.
constexpr int kIoBufferSize = 64 * 1024;

}  // namespace

QString averrorText(const FfmpegLibrary& ff, int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    ff.av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

MemoryInput::MemoryInput(const FfmpegLibrary& ff, std::span<const std::uint8_t> bytes,
                         const std::atomic<bool>* cancel)
    : ff_(ff), bytes_(bytes), cancel_(cancel) {}

MemoryInput::~MemoryInput() {
    // avformat_close_input leaves a caller-supplied AVIOContext alone.
    ff_.avformat_close_input(&format_);
    // Freed through io_ and not through the pointer `open` allocated, since libavformat may have
    // swapped the buffer for another while probing. avio_context_free releases only the context,
    // so the buffer has to go first.
    if (io_ != nullptr) ff_.av_freep(&io_->buffer);
    ff_.avio_context_free(&io_);
}

Result<std::unique_ptr<MemoryInput>> MemoryInput::open(std::span<const std::uint8_t> bytes,
                                                       const QString& fileName,
                                                       const std::atomic<bool>* cancel) {
    if (bytes.empty()) return Error{QStringLiteral("empty input")};
    const Result<const FfmpegLibrary*> loaded = loadFfmpeg();
    // Without the libraries no file opens; the loader's text says which one is missing.
    if (!loaded) return Error{QStringLiteral("cannot open container: %1").arg(loaded.message())};
    const FfmpegLibrary& ff = **loaded;
    // Hostile files make libavformat complain loudly; failures reach the caller as values.
    static std::once_flag quiet;
    std::call_once(quiet, [&ff] { ff.av_log_set_level(AV_LOG_QUIET); });
    std::unique_ptr<MemoryInput> input(new MemoryInput(ff, bytes, cancel));

    // Has to come from libavutil's allocator, because libavformat may free or replace it.
    auto* buffer = static_cast<unsigned char*>(ff.av_malloc(kIoBufferSize));
    if (buffer == nullptr) return Error{QStringLiteral("out of memory")};
    input->io_ = ff.avio_alloc_context(buffer, kIoBufferSize, 0, input.get(), &MemoryInput::readPacket,
                                       nullptr, &MemoryInput::seek);
    // Without a context nothing owns the buffer yet, so it is freed here; from then on the
    // destructor reaches it through io_.
    if (input->io_ == nullptr) {
        ff.av_free(buffer);
        return Error{QStringLiteral("out of memory")};
    }

    AVFormatContext* format = ff.avformat_alloc_context();
    if (format == nullptr) return Error{QStringLiteral("out of memory")};
    format->pb = input->io_;
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    format->interrupt_callback.callback = &MemoryInput::interrupt;
    format->interrupt_callback.opaque = input.get();
    const QByteArray hint = fileName.toUtf8();
    // On failure avformat_open_input frees the context itself.
    const int rc = ff.avformat_open_input(&format, hint.constData(), nullptr, nullptr);
    if (rc < 0) return Error{QStringLiteral("cannot open container: %1").arg(averrorText(ff, rc))};
    // Stored only after a successful open: on failure format_ stays null and the destructor has
    // just the I/O context to release.
    input->format_ = format;
    return input;
}

AVStream* MemoryInput::audioStream() const {
    const int index = ff_.av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (index < 0) return nullptr;
    AVStream* stream = format_->streams[index];
    if ((stream->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0) return nullptr;
    return stream;
}

Status MemoryInput::findStreamInfo() {
    const int rc = ff_.avformat_find_stream_info(format_, nullptr);
    if (rc < 0) return Error{QStringLiteral("cannot read stream info: %1").arg(averrorText(ff_, rc))};
    return succeeded();
}

// Copies at most what is left, so the last read can be short: with 100000 bytes, the cursor at
// 65536 and a size of 65536, it returns 34464, and the next call returns AVERROR_EOF.
int MemoryInput::readPacket(void* opaque, std::uint8_t* buffer, int size) {
    auto* self = static_cast<MemoryInput*>(opaque);
    const auto total = static_cast<std::int64_t>(self->bytes_.size());
    const std::int64_t left = total - self->position_;
    if (left <= 0 || size <= 0) return AVERROR_EOF;
    const auto count = static_cast<int>(std::min<std::int64_t>(left, size));
    std::memcpy(buffer, self->bytes_.data() + self->position_, static_cast<std::size_t>(count));
    self->position_ += count;
    return count;
}

std::int64_t MemoryInput::seek(void* opaque, std::int64_t offset, int whence) {
    auto* self = static_cast<MemoryInput*>(opaque);
    const auto total = static_cast<std::int64_t>(self->bytes_.size());
    std::int64_t target = 0;
    // AVSEEK_FORCE is a flag that may be combined with whence, so it is masked off before the
    // comparison. AVSEEK_SIZE only asks for the length and leaves the cursor where it is.
    switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE: return total;
    case SEEK_SET: target = offset; break;
    case SEEK_CUR:
        if (__builtin_add_overflow(self->position_, offset, &target)) return AVERROR(EINVAL);
        break;
    case SEEK_END:
        // Offsets from the end are normally negative: 1000 bytes and an offset of -128 give 872. A
        // sum that overflows is refused before position_ changes.
        if (__builtin_add_overflow(total, offset, &target)) return AVERROR(EINVAL);
        break;
    default: return AVERROR(EINVAL);
    }
    // Positions past the end are allowed (reads there hit EOF), negative ones are not.
    if (target < 0) return AVERROR(EINVAL);
    self->position_ = target;
    return target;
}

// A nonzero result makes libavformat abandon the operation in progress.
int MemoryInput::interrupt(void* opaque) {
    return static_cast<const MemoryInput*>(opaque)->cancelled() ? 1 : 0;
}

}  // namespace korvani
