// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "core/base/result.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavcodec/version.h>
#include <libavformat/avformat.h>
#include <libavformat/version.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/macros.h>
#include <libavutil/mathematics.h>
#include <libavutil/mem.h>
#include <libavutil/samplefmt.h>
#include <libavutil/version.h>
#include <libswresample/swresample.h>
#include <libswresample/version.h>
}

// FFmpeg is opened with dlopen on the first probe or decode, not linked: its codec libraries
// pull in about a hundred more at start-up, and the window must not wait for them.

// Every FFmpeg function the media layer calls, with the library that exports it. Macros and
// inline helpers (AVERROR, av_make_q) need no entry.
#define KORVANI_FFMPEG_FUNCTIONS(X)           \
    X(avutil, av_channel_layout_default)      \
    X(avutil, av_channel_layout_uninit)       \
    X(avutil, av_frame_alloc)                 \
    X(avutil, av_frame_free)                  \
    X(avutil, av_frame_unref)                 \
    X(avutil, av_free)                        \
    X(avutil, av_freep)                       \
    X(avutil, av_get_packed_sample_fmt)       \
    X(avutil, av_log_set_level)               \
    X(avutil, av_malloc)                      \
    X(avutil, av_rescale)                     \
    X(avutil, av_rescale_q)                   \
    X(avutil, av_sample_fmt_is_planar)        \
    X(avutil, av_strerror)                    \
    X(swresample, swr_alloc_set_opts2)        \
    X(swresample, swr_convert)                \
    X(swresample, swr_free)                   \
    X(swresample, swr_get_out_samples)        \
    X(swresample, swr_init)                   \
    X(avcodec, av_packet_alloc)               \
    X(avcodec, av_packet_free)                \
    X(avcodec, av_packet_unref)               \
    X(avcodec, avcodec_alloc_context3)        \
    X(avcodec, avcodec_find_decoder)          \
    X(avcodec, avcodec_free_context)          \
    X(avcodec, avcodec_get_name)              \
    X(avcodec, avcodec_open2)                 \
    X(avcodec, avcodec_parameters_to_context) \
    X(avcodec, avcodec_receive_frame)         \
    X(avcodec, avcodec_send_packet)           \
    X(avformat, av_find_best_stream)          \
    X(avformat, av_read_frame)                \
    X(avformat, avformat_alloc_context)       \
    X(avformat, avformat_close_input)         \
    X(avformat, avformat_find_stream_info)    \
    X(avformat, avformat_open_input)          \
    X(avformat, avio_alloc_context)           \
    X(avformat, avio_context_free)            \
    X(avformat, avio_feof)

namespace korvani {

// The functions, each typed by its declaration in the headers we compile against, so a
// changed signature fails the build instead of the call.
struct FfmpegLibrary {
#define KORVANI_FFMPEG_MEMBER(library, name) decltype(&::name) name = nullptr;
    KORVANI_FFMPEG_FUNCTIONS(KORVANI_FFMPEG_MEMBER)
#undef KORVANI_FFMPEG_MEMBER
};

// Library file names, one per library, in the order they are opened (each after those it needs).
struct FfmpegSonames {
    const char* avutil;
    const char* swresample;
    const char* avcodec;
    const char* avformat;
};

// The major versions of the headers: a library of another major version has another ABI.
inline constexpr FfmpegSonames kFfmpegSonames{
    "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR),
    "libswresample.so." AV_STRINGIFY(LIBSWRESAMPLE_VERSION_MAJOR),
    "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR),
    "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR),
};

// Opens the libraries and resolves every function, each time it is called. What it opens
// stays loaded for the rest of the process; a failure is the dynamic loader's own text, which
// names the missing file or function.
Result<FfmpegLibrary> openFfmpeg(const FfmpegSonames& sonames);

// The libraries of kFfmpegSonames, opened on the first call from whichever thread comes first;
// every later call returns that same answer.
Result<const FfmpegLibrary*> loadFfmpeg();

}  // namespace korvani
