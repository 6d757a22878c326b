// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "core/base/result.h"
#include "playback/audio_output.h"

#include <memory>

namespace korvani {

class SoundDevice;

struct RtAudioSettings {
    unsigned bufferFrames = 512;   // frames per callback: about 43 ms queued at 48 kHz, enough to
                                   // ride out a busy machine without a dropout
    unsigned numberOfBuffers = 4;  // kept small: the device's queue is the latency
    unsigned sampleRate = 0;       // 0: the device's preferred rate
};

// The sound device through RtAudio (PulseAudio where it is available): a stereo float
// stream whose callback renders the engine's blocks. The engine runs at the stream's rate
// and its play head is held back by the stream's latency, so what the window shows is what
// is heard. RtAudio itself is in the program's module (sound_device.h), opened on the
// first call of open() or preloadSoundDevice().
class RtAudioOutput final : public AudioOutput {
public:
    // Opens and starts the default output device. Fails with RtAudio's text when there is
    // no device or the stream cannot be opened, and as "no audio output" when the module
    // cannot be loaded.
    static Result<std::unique_ptr<RtAudioOutput>> open(const RtAudioSettings& settings = {});
    ~RtAudioOutput() override;
    RtAudioOutput(const RtAudioOutput&) = delete;
    RtAudioOutput& operator=(const RtAudioOutput&) = delete;

    AudioEngine& engine() override { return *engine_; }
    Status resume() override;
    double startLead() const override { return startLead_; }

    int sampleRate() const { return engine_->sampleRate(); }
    // Seconds from a rendered frame to the speaker, as the stream reports it.
    double latency() const { return engine_->outputLatency(); }

private:
    RtAudioOutput() = default;
    static void render(float* output, unsigned frames, void* user);

    std::unique_ptr<SoundDevice> device_;
    std::unique_ptr<AudioEngine> engine_;
    double startLead_ = 0.0;
};

// Loads the RtAudio module and the sound systems' libraries on a thread of its own, so that
// the first open() need not; a later call, or an open() meanwhile, waits for that one load.
void preloadSoundDevice();

}  // namespace korvani
