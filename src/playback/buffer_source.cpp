// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "playback/buffer_source.h"
#include "playback/playback_texts.h"

#include <algorithm>

namespace korvani {

// Plays one track into the mix, from its start frame on the output clock. The cursor walks the
// audio from the offset and round the loop; when the rates differ, a resampler built on that
// cursor supplies the frames instead. create does all the allocating, and render then pulls into
// the scratch buffers and adds them to the caller's.
BufferSource::BufferSource(SourceSpec spec)
    : spec_(std::move(spec)), cursor_(*spec_.audio, spec_.offset, spec_.loop) {}

Result<std::unique_ptr<BufferSource>> BufferSource::create(SourceSpec spec, double outputRate, int maxFrames) {
    if (!spec.audio || spec.audio->channelCount() < 1 || spec.audio->channelCount() > 2 || spec.audio->sampleRate <= 0)
        return Error{texts::noAudioToPlay()};
    std::unique_ptr<BufferSource> source(new BufferSource(std::move(spec)));
    const auto channels = static_cast<std::size_t>(source->spec_.audio->channelCount());
    source->scratch_.assign(channels, std::vector<float>(static_cast<std::size_t>(maxFrames)));
    for (auto& channel : source->scratch_) source->scratchPointers_.push_back(channel.data());
    if (source->spec_.audio->sampleRate != outputRate) {
        auto resampler = StreamResampler::create(source->cursor_, static_cast<int>(channels),
                                                 source->spec_.audio->sampleRate, outputRate, maxFrames);
        if (!resampler) return resampler.error();
        source->resampler_ = std::move(*resampler);
    }
    return source;
}

bool BufferSource::render(std::int64_t firstFrame, float* left, float* right, int frames) {
    const std::int64_t lastFrame = firstFrame + frames;
    if (spec_.startFrame >= lastFrame) return true;
    if (!started_) {
        started_ = true;
        const std::int64_t late = firstFrame - spec_.startFrame;
        // Happens once, on the first block that reaches the start. A start at 1000 first rendered
        // at 1256 is 256 frames late, and those are passed over.
        if (late > 0) resampler_ ? resampler_->discard(late) : cursor_.skip(late);
    }
    // A start inside the block leaves silence before it: for a start at 1100 and a block of 256
    // from 1000, into is 100 and wanted 156.
    const int into = static_cast<int>(std::max<std::int64_t>(0, spec_.startFrame - firstFrame));
    const int wanted = frames - into;
    const int made = resampler_ ? resampler_->pull(scratchPointers_.data(), wanted)
                                : cursor_.read(scratchPointers_.data(), wanted);
    const float* first = scratch_[0].data();
    // A mono track feeds its one channel to both sides.
    const float* second = scratch_.size() > 1 ? scratch_[1].data() : first;
    for (int i = 0; i < made; ++i) {
        left[into + i] += first[i];
        right[into + i] += second[i];
    }
    // A track that ends exactly on the block's end says so now, not one block later.
    return made == wanted && (resampler_ || !cursor_.atEnd());
}

}  // namespace korvani
