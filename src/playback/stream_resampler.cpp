// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "playback/stream_resampler.h"
#include "playback/playback_texts.h"

#include <soxr.h>

#include <algorithm>
#include <cstring>

namespace korvani {

namespace {

// libsoxr's internal buffers grow until 16 KiB have been consumed from their front, and
// from then on reuse their space. Priming runs the resampler that far, in input and in
// output frames (a float per frame and channel: mono is the slowest to get there), so the
// buffers have their final size before the render thread pulls.
constexpr std::int64_t kPrimingFrames = 2 * 16384 / static_cast<std::int64_t>(sizeof(float));

}  // namespace

StreamResampler::StreamResampler(FrameCursor& cursor, int channels, int maxFrames)
    : cursor_(cursor), channels_(channels), maxFrames_(maxFrames) {}

StreamResampler::~StreamResampler() {
    if (soxr_) soxr_delete(soxr_);
}

Result<std::unique_ptr<StreamResampler>> StreamResampler::create(FrameCursor& cursor, int channels, double inRate,
                                                                 double outRate, int maxFrames) {
    if (channels <= 0 || !(inRate > 0) || !(outRate > 0) || maxFrames <= 0)
        return Error{texts::resamplerNotReady()};
    std::unique_ptr<StreamResampler> resampler(new StreamResampler(cursor, channels, maxFrames));
    const auto count = static_cast<std::size_t>(channels);
    // libsoxr asks for input in pieces of at most this many frames.
    const std::size_t inputFrames = static_cast<std::size_t>(maxFrames) * 2 + 64;
    resampler->input_.assign(count, std::vector<float>(inputFrames));
    for (auto& channel : resampler->input_) resampler->inputPointers_.push_back(channel.data());
    resampler->interleaved_.resize(count * static_cast<std::size_t>(maxFrames));
    resampler->outputPointers_.resize(count);
    resampler->discardBuffer_.assign(count, std::vector<float>(static_cast<std::size_t>(maxFrames)));
    for (auto& channel : resampler->discardBuffer_) resampler->discardPointers_.push_back(channel.data());

    soxr_error_t error = nullptr;
    // Interleaved output: with an input function, libsoxr moves on within the output it was
    // given as one buffer, which split channels are not.
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_S, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    // One thread: the render thread must not fan out into a thread pool.
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    resampler->soxr_ = soxr_create(inRate, outRate, static_cast<unsigned>(channels), &error, &io, &quality, &runtime);
    if (error) return Error{texts::resamplerNotReady()};
    error = soxr_set_input_fn(resampler->soxr_, &StreamResampler::supply,
                              resampler.get(), inputFrames);
    if (error) return Error{texts::resamplerNotReady()};

    // Prime: run it now, in pulls of the render thread's size, and keep what it gives.
    resampler->primed_.assign(count, {});
    std::vector<float*> targets(count);
    while (resampler->supplied_ < kPrimingFrames || resampler->primedFrames_ < kPrimingFrames) {
        for (std::size_t c = 0; c < count; ++c) {
            resampler->primed_[c].resize(static_cast<std::size_t>(resampler->primedFrames_ + maxFrames));
            targets[c] = resampler->primed_[c].data() + resampler->primedFrames_;
        }
        const int made = resampler->produce(targets.data(), maxFrames);
        resampler->primedFrames_ += made;
        if (made < maxFrames) {
            resampler->ended_ = true;
            break;
        }
    }
    return resampler;
}

std::size_t StreamResampler::supply(void* state, const void** data, std::size_t requested) {
    auto* self = static_cast<StreamResampler*>(state);
    const std::size_t room = std::min(requested, self->input_.front().size());
    const int read = self->cursor_.read(self->inputPointers_.data(), static_cast<int>(room));
    self->supplied_ += read;
    // A count of 0 with data set is the end of the input; libsoxr then drains its filter.
    *data = self->inputPointers_.data();
    return static_cast<std::size_t>(read);
}

int StreamResampler::produce(float* const* channels, int frames) {
    const int made = static_cast<int>(soxr_output(soxr_, interleaved_.data(), static_cast<std::size_t>(frames)));
    for (int c = 0; c < channels_; ++c) {
        const float* from = interleaved_.data() + c;
        float* to = channels[c];
        for (int i = 0; i < made; ++i) to[i] = from[static_cast<std::size_t>(i * channels_)];
    }
    return made;
}

int StreamResampler::pull(float* const* channels, int frames) {
    frames = std::min(frames, maxFrames_);
    int done = 0;
    if (primedRead_ < primedFrames_) {
        done = static_cast<int>(std::min<std::int64_t>(frames, primedFrames_ - primedRead_));
        for (int c = 0; c < channels_; ++c)
            std::memcpy(channels[c], primed_[static_cast<std::size_t>(c)].data() + primedRead_,
                        static_cast<std::size_t>(done) * sizeof(float));
        primedRead_ += done;
    }
    // The whole track fitted in the primed output: nothing more will come.
    if (ended_ && primedRead_ == primedFrames_) return done;
    if (done < frames) {
        for (int c = 0; c < channels_; ++c) outputPointers_[static_cast<std::size_t>(c)] = channels[c] + done;
        done += produce(outputPointers_.data(), frames - done);
    }
    return done;
}

void StreamResampler::discard(std::int64_t frames) {
    while (frames > 0) {
        const int step = static_cast<int>(std::min<std::int64_t>(frames, maxFrames_));
        const int made = pull(discardPointers_.data(), step);
        if (made < step) return;
        frames -= step;
    }
}

}  // namespace korvani
