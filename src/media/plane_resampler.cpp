// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "media/plane_resampler.h"

#include "media/ffmpeg_library.h"
#include "media/memory_input.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

namespace korvani {

// Wraps one libswresample context that lives as long as the object, so filter state carries over
// from one piece of audio to the next. Callers get an object from create, pass successive pieces
// to process, then call flush after the last one. Both go through run, which appends to the
// caller's vectors.
PlaneResampler::PlaneResampler(const FfmpegLibrary& ff, int channels) : ff_(ff), channels_(channels) {}

// Also runs when create gives up part-way; swr_free accepts a context pointer that is still null.
PlaneResampler::~PlaneResampler() { ff_.swr_free(&swr_); }

Result<std::unique_ptr<PlaneResampler>> PlaneResampler::create(int channels, int inRate, int outRate) {
    if (channels <= 0 || inRate <= 0 || outRate <= 0) return Error{QStringLiteral("bad resampler format")};
    const Result<const FfmpegLibrary*> loaded = loadFfmpeg();
    if (!loaded) return Error{QStringLiteral("cannot set up resampler: %1").arg(loaded.message())};
    const FfmpegLibrary& ff = **loaded;
    std::unique_ptr<PlaneResampler> resampler(new PlaneResampler(ff, channels));
    AVChannelLayout layout;
    ff.av_channel_layout_default(&layout, channels);
    // Layout and sample format are the same on both sides, so only the rate changes.
    int rc = ff.swr_alloc_set_opts2(&resampler->swr_, &layout, AV_SAMPLE_FMT_FLTP, outRate, &layout,
                                    AV_SAMPLE_FMT_FLTP, inRate, 0, nullptr);
    ff.av_channel_layout_uninit(&layout);
    if (rc >= 0) rc = ff.swr_init(resampler->swr_);
    if (rc < 0) return Error{QStringLiteral("cannot set up resampler: %1").arg(averrorText(ff, rc))};
    return resampler;
}

Status PlaneResampler::process(const float* const* planes, int frames, std::vector<std::vector<float>>& out) {
    std::vector<const std::uint8_t*> in(static_cast<std::size_t>(channels_));
    for (int c = 0; c < channels_; ++c) in[static_cast<std::size_t>(c)] = reinterpret_cast<const std::uint8_t*>(planes[c]);
    return run(in.data(), frames, out);
}

// Null input tells swr_convert that the stream has ended, so it drains its delayed samples.
Status PlaneResampler::flush(std::vector<std::vector<float>>& out) { return run(nullptr, 0, out); }

Status PlaneResampler::run(const std::uint8_t** in, int frames, std::vector<std::vector<float>>& out) {
    // An upper bound that counts samples still buffered from earlier calls, not the exact output
    // size.
    const int room = ff_.swr_get_out_samples(swr_, frames);
    if (room < 0) return Error{QStringLiteral("resampler failed: %1").arg(averrorText(ff_, room))};
    if (room == 0) return succeeded();
    std::vector<std::uint8_t*> targets(static_cast<std::size_t>(channels_));
    std::vector<std::size_t> before(static_cast<std::size_t>(channels_));
    // out must already hold a vector for each channel. With 1000 frames present and room for 1100,
    // each plane grows to 2100.
    for (int c = 0; c < channels_; ++c) {
        auto& plane = out[static_cast<std::size_t>(c)];
        before[static_cast<std::size_t>(c)] = plane.size();
        plane.resize(plane.size() + static_cast<std::size_t>(room));
        // Taken after the resize, which may move the plane's storage.
        targets[static_cast<std::size_t>(c)] = reinterpret_cast<std::uint8_t*>(plane.data() + before[static_cast<std::size_t>(c)]);
    }
    const int made = ff_.swr_convert(swr_, targets.data(), room, in, frames);
    for (int c = 0; c < channels_; ++c) {
        // Trims the unused room: if 1088 frames were made, 2088 remain. An error counts as 0,
        // restoring the earlier length.
        out[static_cast<std::size_t>(c)].resize(before[static_cast<std::size_t>(c)] + static_cast<std::size_t>(std::max(made, 0)));
    }
    if (made < 0) return Error{QStringLiteral("resampler failed: %1").arg(averrorText(ff_, made))};
    return succeeded();
}

}  // namespace korvani
