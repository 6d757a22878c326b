// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "core/audio/decoded_audio.h"
#include "core/audio/loop_placement.h"
#include "core/base/result.h"
#include "playback/bus_gain.h"
#include "playback/click_voice.h"
#include "playback/engine_messages.h"
#include "playback/spsc_queue.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace korvani {

// The audio output's engine: mixes the playing tracks and the metronome's clicks into
// stereo blocks on the device's real-time thread, and keeps the output clock (seconds of
// frames rendered). The interface thread schedules everything on that clock through a
// lock-free command queue; rendering takes no lock and allocates nothing, and every source
// handed to it comes back through a second queue to be freed on the interface thread.
//
// Threads: the scheduling calls and takeEndedSources belong to one thread (the interface
// thread), render to another (the device's); the clock may be read from anywhere.
class AudioEngine {
public:
    static constexpr int kMaxSources = 8;
    static constexpr int kMaxVoices = 256;
    static constexpr int kRenderChunk = 256;  // frames mixed at a time; render takes any count
    static constexpr std::size_t kCommandCapacity = 2048;

    explicit AudioEngine(int sampleRate);
    // Frees every source still held. The device must have stopped calling render.
    ~AudioEngine();
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    int sampleRate() const { return sampleRate_; }
    // The output clock: seconds of frames rendered so far, the earliest time a request
    // made now can take effect.
    double currentTime() const;
    std::int64_t framesRendered() const { return framesRendered_.load(std::memory_order_acquire); }
    // How long a rendered frame takes to be heard; set by the device.
    void setOutputLatency(double seconds);
    double outputLatency() const;
    // The clock time of the frame being heard now: what a play head shows.
    double playheadTime() const;
    // The output clock frame of a time (the nearest frame).
    std::int64_t frameAt(double seconds) const;

    // Plays `audio` from track frame `offset`, starting at clock time `when`, to the track's
    // end or round `loop`. Fails when the engine already holds kMaxSources sources or the
    // resampler cannot be set up.
    Result<SourceId> startSource(SharedAudio audio, double when, std::int64_t offset, std::optional<LoopRange> loop);
    // Stops a source at once, or at clock time `at` (its last frame is the one before):
    // a source stopped at the moment another starts hands over without a gap. A source
    // that has already ended is ignored.
    void stopSource(SourceId id, std::optional<double> at = std::nullopt);
    // A square-wave click of `frequency` from `at` to `stopAt` under the click envelope up
    // to `peak`, into the click bus. Fails only when the command queue is full.
    Result<VoiceId> scheduleClick(double at, double stopAt, double frequency, double peak);
    // Silences a click, whether it sounds already or is still ahead; an ended one is ignored.
    void stopVoice(VoiceId id);
    // From `at` on, move the bus towards `target` with a first-order time constant.
    void setBusTarget(Bus bus, double target, double at, double timeConstant);
    // Drops the bus's changes that begin at `from` or later.
    void cancelBusChanges(Bus bus, double from);

    // The sources that played to their natural end since the last call. Also frees every
    // source the render thread has handed back. Interface thread; call it regularly.
    std::vector<SourceId> takeEndedSources();

    // Render thread: the next `frames` frames, interleaved stereo.
    void render(float* interleaved, int frames) noexcept;

    // Clicks refused because every voice was busy (render thread counts, anyone reads).
    std::uint64_t droppedClicks() const { return droppedClicks_.load(std::memory_order_relaxed); }

private:
    bool send(const EngineCommand& command);
    void collectReturned();
    // Render thread.
    void apply(const EngineCommand& command);
    void giveBack(SourceId id, BufferSource* source, bool ended);
    void mix(std::int64_t firstFrame, float* interleaved, int frames);
    BusGain& busGain(Bus bus) { return bus == Bus::Music ? musicGain_ : clickGain_; }

    const int sampleRate_;
    std::atomic<std::int64_t> framesRendered_{0};
    std::atomic<double> outputLatency_{0};
    std::atomic<std::uint64_t> droppedClicks_{0};

    SpscQueue<EngineCommand, kCommandCapacity> commands_;
    // Never fuller than the sources handed over, which are at most kMaxSources.
    SpscQueue<ReturnedSource, 2 * kMaxSources> returned_;

    // Interface thread.
    std::uint32_t nextId_ = 1;
    int sourcesHandedOver_ = 0;
    std::vector<SourceId> ended_;

    // Render thread.
    struct Slot {
        SourceId id = 0;
        BufferSource* source = nullptr;
        std::int64_t stopFrame = std::numeric_limits<std::int64_t>::max();
    };
    std::array<Slot, kMaxSources> slots_{};
    std::array<ClickVoice, kMaxVoices> voices_{};
    BusGain musicGain_{1.0};
    BusGain clickGain_{0.0};
    std::array<float, kRenderChunk> left_{};
    std::array<float, kRenderChunk> right_{};
    std::array<float, kRenderChunk> clicks_{};
    std::array<float, kRenderChunk> musicLevels_{};
    std::array<float, kRenderChunk> clickLevels_{};
};

}  // namespace korvani
