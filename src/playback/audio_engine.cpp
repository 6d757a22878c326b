// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "playback/audio_engine.h"
#include "playback/playback_texts.h"

#include "playback/buffer_source.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace korvani {

// Carries requests from the interface thread to the render thread and mixes what they start into
// stereo blocks. The scheduling calls turn seconds into frames and queue a command; render drains
// that queue, then mixes chunk by chunk and advances the frame count that serves as the clock. A
// source travels as a plain pointer: through the command queue into a slot, then through the
// return queue to collectReturned, which frees it. The clock and the latency are atomics shared
// between threads, and these checks keep reading them free of locks.
static_assert(std::atomic<std::int64_t>::is_always_lock_free);
static_assert(std::atomic<double>::is_always_lock_free);

namespace {

// Sources travel between the threads as plain pointers; this is where one is freed.
void freeSource(BufferSource* source) { std::unique_ptr<BufferSource> owned(source); }

}  // namespace

AudioEngine::AudioEngine(int sampleRate) : sampleRate_(sampleRate) {}

// A source handed over is in exactly one of three places: a start command not yet taken, a slot,
// or the return queue. Each is emptied here, so every source is freed once.
AudioEngine::~AudioEngine() {
    EngineCommand command;
    while (commands_.tryPop(command))
        if (command.kind == EngineCommand::Kind::StartSource) freeSource(command.source);
    for (Slot& slot : slots_) freeSource(slot.source);
    ReturnedSource back;
    while (returned_.tryPop(back)) freeSource(back.source);
}

double AudioEngine::currentTime() const {
    return static_cast<double>(framesRendered()) / sampleRate_;
}

void AudioEngine::setOutputLatency(double seconds) {
    // NaN or an infinity would spread into playheadTime, so it is stored as no latency, as is a
    // negative value.
    outputLatency_.store(std::isfinite(seconds) ? std::max(0.0, seconds) : 0.0, std::memory_order_relaxed);
}

double AudioEngine::outputLatency() const { return outputLatency_.load(std::memory_order_relaxed); }

// With 1.00 s rendered and a latency of 0.02 s the play head is at 0.98 s. Until the first frame
// is heard the difference is negative and is held at 0.
double AudioEngine::playheadTime() const { return std::max(0.0, currentTime() - outputLatency()); }

std::int64_t AudioEngine::frameAt(double seconds) const {
    // llround has no usable result for these. Positive infinity becomes a frame that is never
    // reached, halved so that adding to it does not overflow; negative infinity and NaN become
    // frame 0. A finite 0.5 s at 48000 Hz gives frame 24000.
    if (!std::isfinite(seconds)) return seconds > 0 ? std::numeric_limits<std::int64_t>::max() / 2 : 0;
    return std::llround(seconds * sampleRate_);
}

bool AudioEngine::send(const EngineCommand& command) { return commands_.tryPush(command); }

void AudioEngine::collectReturned() {
    ReturnedSource back;
    while (returned_.tryPop(back)) {
        freeSource(back.source);
        // Only here does a place become free again, so a stopped source counts towards kMaxSources
        // until it has been collected.
        --sourcesHandedOver_;
        // Kept in a member because startSource collects too; the ids wait there until
        // takeEndedSources asks for them.
        if (back.ended) ended_.push_back(back.id);
    }
}

Result<SourceId> AudioEngine::startSource(SharedAudio audio, double when, std::int64_t offset,
                                          std::optional<LoopRange> loop) {
    // Collect first, so that sources already handed back do not count against the limit.
    collectReturned();
    if (sourcesHandedOver_ >= kMaxSources) return Error{texts::tooManySources()};
    auto made = BufferSource::create({std::move(audio), frameAt(when), offset, loop}, sampleRate_, kRenderChunk);
    if (!made) return made.error();
    std::unique_ptr<BufferSource> source = std::move(*made);
    EngineCommand command;
    command.kind = EngineCommand::Kind::StartSource;
    command.id = nextId_++;
    command.source = source.get();
    // If the queue is full, the unique_ptr still owns the source and frees it on return. Ownership
    // is given up only after the push has succeeded.
    if (!send(command)) return Error{texts::outputNotResponding()};
    source.release();  // the render thread holds it until it hands it back
    ++sourcesHandedOver_;
    return command.id;
}

void AudioEngine::stopSource(SourceId id, std::optional<double> at) {
    EngineCommand command;
    command.kind = EngineCommand::Kind::StopSource;
    command.id = id;
    command.frame = at ? frameAt(*at) : 0;  // a frame already past: at once
    send(command);
}

Result<VoiceId> AudioEngine::scheduleClick(double at, double stopAt, double frequency, double peak) {
    EngineCommand command;
    command.kind = EngineCommand::Kind::StartVoice;
    command.id = nextId_++;
    command.frame = frameAt(at);
    command.endFrame = frameAt(stopAt);
    command.value = frequency;
    command.extra = peak;
    if (!send(command)) return Error{texts::outputNotResponding()};
    return command.id;
}

void AudioEngine::stopVoice(VoiceId id) {
    EngineCommand command;
    command.kind = EngineCommand::Kind::StopVoice;
    command.id = id;
    send(command);
}

void AudioEngine::setBusTarget(Bus bus, double target, double at, double timeConstant) {
    EngineCommand command;
    command.kind = EngineCommand::Kind::SetBusTarget;
    command.bus = bus;
    command.frame = frameAt(at);
    command.value = target;
    // The render thread counts in frames: 0.01 s at 48000 Hz becomes 480.
    command.extra = timeConstant * sampleRate_;
    send(command);
}

void AudioEngine::cancelBusChanges(Bus bus, double from) {
    EngineCommand command;
    command.kind = EngineCommand::Kind::CancelBus;
    command.bus = bus;
    command.frame = frameAt(from);
    send(command);
}

std::vector<SourceId> AudioEngine::takeEndedSources() {
    collectReturned();
    std::vector<SourceId> ended;
    // The swap leaves ended_ empty, so each ended source is reported once.
    ended.swap(ended_);
    return ended;
}

// ---- render thread ----

void AudioEngine::giveBack(SourceId id, BufferSource* source, bool ended) {
    // Cannot fail: the queue holds twice the sources that can be handed over.
    returned_.tryPush({id, source, ended});
}

void AudioEngine::apply(const EngineCommand& command) {
    switch (command.kind) {
    case EngineCommand::Kind::StartSource: {
        auto free = std::find_if(slots_.begin(), slots_.end(), [](const Slot& slot) { return !slot.source; });
        if (free == slots_.end()) {
            // Refused rather than dropped: it goes back with ended false, so the interface thread
            // frees it without reporting a natural end.
            giveBack(command.id, command.source, false);
        } else {
            *free = {command.id, command.source};
        }
        break;
    }
    case EngineCommand::Kind::StopSource:
        // Marked here and carried out where the source is mixed, to the frame.
        for (Slot& slot : slots_)
            if (slot.source && slot.id == command.id) slot.stopFrame = command.frame;
        break;
    case EngineCommand::Kind::StartVoice: {
        auto free = std::find_if(voices_.begin(), voices_.end(), [](const ClickVoice& voice) { return !voice.active(); });
        if (free == voices_.end()) {
            // A click owns no memory, so there is nothing to hand back; counting it is enough.
            droppedClicks_.fetch_add(1, std::memory_order_relaxed);
        } else {
            free->begin({command.id, command.frame, command.endFrame, command.value, command.extra}, sampleRate_);
        }
        break;
    }
    case EngineCommand::Kind::StopVoice:
        for (ClickVoice& voice : voices_)
            if (voice.active() && voice.id() == command.id) voice.silence();
        break;
    case EngineCommand::Kind::SetBusTarget:
        busGain(command.bus).setTargetAt(command.frame, command.value, command.extra);
        break;
    case EngineCommand::Kind::CancelBus:
        busGain(command.bus).cancelFrom(command.frame);
        break;
    }
}

void AudioEngine::mix(std::int64_t firstFrame, float* interleaved, int frames) {
    // Sources and voices add to these buffers, so they must start each chunk at zero.
    std::fill_n(left_.begin(), frames, 0.0f);
    std::fill_n(right_.begin(), frames, 0.0f);
    std::fill_n(clicks_.begin(), frames, 0.0f);
    for (Slot& slot : slots_) {
        if (!slot.source) continue;
        // A stop inside this chunk ends the source on its frame.
        const std::int64_t until = std::clamp<std::int64_t>(slot.stopFrame - firstFrame, 0, frames);
        // For a chunk of 256 frames from 512 and a stop at 600, until is 88: the source renders 88
        // frames and then leaves its slot. A stop already past gives 0, and the source is not
        // rendered at all.
        const bool ended = until > 0 && !slot.source->render(firstFrame, left_.data(), right_.data(), static_cast<int>(until));
        // A stop exactly on the chunk's end leaves until equal to frames, so the source stays and
        // is handed back at the start of the next chunk.
        if (ended || until < frames) {
            giveBack(slot.id, slot.source, ended);
            // Clears the pointer, which marks the slot free, and puts stopFrame back to its
            // maximum so the old stop cannot cut the next source short.
            slot = {};
        }
    }
    for (ClickVoice& voice : voices_)
        if (voice.active()) voice.render(firstFrame, clicks_.data(), frames);
    // Filled even when nothing sounds, because filling is what moves the levels along with the
    // clock.
    musicGain_.fill(firstFrame, musicLevels_.data(), frames);
    clickGain_.fill(firstFrame, clickLevels_.data(), frames);
    for (int i = 0; i < frames; ++i) {
        const float click = clicks_[static_cast<std::size_t>(i)] * clickLevels_[static_cast<std::size_t>(i)];
        const float music = musicLevels_[static_cast<std::size_t>(i)];
        // The click is mono and goes equally to both sides, past the music level.
        interleaved[2 * i] = left_[static_cast<std::size_t>(i)] * music + click;
        interleaved[2 * i + 1] = right_[static_cast<std::size_t>(i)] * music + click;
    }
}

void AudioEngine::render(float* interleaved, int frames) noexcept {
    EngineCommand command;
    while (commands_.tryPop(command)) apply(command);
    // Relaxed is enough, as this thread alone writes the count.
    std::int64_t frame = framesRendered_.load(std::memory_order_relaxed);
    for (int done = 0; done < frames;) {
        // The mix buffers hold kRenderChunk frames, so a request for 600 is done as 256, 256 and
        // 88.
        const int count = std::min(kRenderChunk, frames - done);
        mix(frame, interleaved + 2 * done, count);
        frame += count;
        done += count;
    }
    // Published once, after the whole block is mixed, and paired with the acquire load in
    // framesRendered: the clock moves in steps of a block.
    framesRendered_.store(frame, std::memory_order_release);
}

}  // namespace korvani
