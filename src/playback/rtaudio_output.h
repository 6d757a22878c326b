// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "core/base/result.h"
#include "playback/audio_output.h"

#include <memory>

class RtAudio;

namespace korvani {

struct RtAudioSettings {
    unsigned bufferFrames = 512;   // frames per callback: about 43 ms queued at 48 kHz, enough to
                                   // ride out a busy machine without a dropout
    unsigned numberOfBuffers = 4;  // kept small: the device's queue is the latency
    unsigned sampleRate = 0;       // 0: the device's preferred rate
};

// The sound device through RtAudio (PulseAudio where it is available): a stereo float
// stream whose callback renders the engine's blocks. The engine runs at the stream's rate
// and its play head is held back by the stream's latency, so what the window shows is what
// is heard.
class RtAudioOutput final : public AudioOutput {
public:
    // Opens and starts the default output device. Fails with RtAudio's text when there is
    // no device or the stream cannot be opened.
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
    static int callback(void* output, void* input, unsigned frames, double streamTime, unsigned status, void* user);

    std::unique_ptr<RtAudio> device_;
    std::unique_ptr<AudioEngine> engine_;
    double startLead_ = 0.0;
};

}  // namespace korvani
