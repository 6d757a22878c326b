// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "core/base/result.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>

struct AVFormatContext;
struct AVIOContext;
struct AVStream;

namespace korvani {

struct FfmpegLibrary;

// A demuxer opened on a file's bytes held in memory (no temporary file). The file name
// only hints the container type to the format probe. Reads and seeks stay inside the
// span, and a raised `cancel` flag makes every blocking libavformat call give up.
class MemoryInput {
public:
    static Result<std::unique_ptr<MemoryInput>> open(std::span<const std::uint8_t> bytes,
                                                     const QString& fileName,
                                                     const std::atomic<bool>* cancel = nullptr);
    ~MemoryInput();
    MemoryInput(const MemoryInput&) = delete;
    MemoryInput& operator=(const MemoryInput&) = delete;

    AVFormatContext* format() const { return format_; }
    // The FFmpeg functions it was opened with, for the caller's further calls on format().
    const FfmpegLibrary& library() const { return ff_; }

    // The main audio stream (cover images are video streams and never chosen), or null.
    AVStream* audioStream() const;

    // Runs the stream analysis some containers need before they report rate and channels.
    Status findStreamInfo();

    bool cancelled() const { return cancel_ != nullptr && cancel_->load(std::memory_order_relaxed); }

private:
    MemoryInput(const FfmpegLibrary& ff, std::span<const std::uint8_t> bytes, const std::atomic<bool>* cancel);

    static int readPacket(void* opaque, std::uint8_t* buffer, int size);
    static std::int64_t seek(void* opaque, std::int64_t offset, int whence);
    static int interrupt(void* opaque);

    const FfmpegLibrary& ff_;
    std::span<const std::uint8_t> bytes_;
    std::int64_t position_ = 0;
    const std::atomic<bool>* cancel_ = nullptr;
    AVIOContext* io_ = nullptr;
    AVFormatContext* format_ = nullptr;
};

// The text of a libavutil error code, for diagnostics.
QString averrorText(const FfmpegLibrary& ff, int code);

}  // namespace korvani
