// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

// The program's RtAudio module (sound_device.h): the only code that talks to RtAudio.

#include "playback/sound_device.h"

#include <rtaudio/RtAudio.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <vector>

namespace korvani {

namespace {

constexpr unsigned kChannels = 2;

SoundDeviceStatus failed(SoundDeviceStatus::Kind kind, std::string message = {}) { return {kind, std::move(message)}; }

// PulseAudio when this RtAudio has it (it paces a stream the way a sound card does), else
// whatever RtAudio picks.
RtAudio::Api preferredApi() {
    std::vector<RtAudio::Api> apis;
    RtAudio::getCompiledApi(apis);
    return std::find(apis.begin(), apis.end(), RtAudio::LINUX_PULSE) != apis.end() ? RtAudio::LINUX_PULSE
                                                                                   : RtAudio::UNSPECIFIED;
}

// Once a stream is open, RtAudio reports its failures here instead of throwing, which on its
// own audio thread would end the program. It has already aborted the stream by then; the
// next resume finds it stopped and starts it again or says why not.
void streamFailed(RtAudioError::Type, const std::string&) {}

// Runs `step`, turning what RtAudio or the library throws into a status: nothing may leave
// the module as an exception.
template <typename Step>
SoundDeviceStatus guarded(Step&& step) {
    try {
        return step();
    } catch (const RtAudioError& error) {
        return failed(SoundDeviceStatus::Kind::deviceError, error.getMessage());
    } catch (const std::exception& error) {
        return failed(SoundDeviceStatus::Kind::failure, error.what());
    }
}

class RtAudioDevice final : public SoundDevice {
public:
    RtAudioDevice() : device_(preferredApi()) { device_.showWarnings(false); }

    ~RtAudioDevice() override {
        try {
            if (device_.isStreamRunning()) device_.stopStream();
            if (device_.isStreamOpen()) device_.closeStream();
        } catch (const RtAudioError&) {
            // Closing a stream whose server went away: nothing left to do.
        }
    }

    SoundDeviceStatus probeDefaultOutput(unsigned& preferredRate) override {
        return guarded([&] {
            if (device_.getDeviceCount() == 0) return failed(SoundDeviceStatus::Kind::noDevice);
            deviceId_ = device_.getDefaultOutputDevice();
            const RtAudio::DeviceInfo info = device_.getDeviceInfo(deviceId_);
            if (!info.probed || info.outputChannels < kChannels) return failed(SoundDeviceStatus::Kind::noStereoDevice);
            preferredRate = info.preferredSampleRate;
            return SoundDeviceStatus{};
        });
    }

    SoundDeviceStatus openStream(const SoundStreamRequest& request, SoundStreamOpened& opened) override {
        return guarded([&] {
            render_ = request.render;
            user_ = request.user;
            RtAudio::StreamParameters parameters;
            parameters.deviceId = deviceId_;
            parameters.nChannels = kChannels;
            RtAudio::StreamOptions options;
            options.numberOfBuffers = request.numberOfBuffers;
            options.streamName = "Korvani";
            unsigned bufferFrames = request.bufferFrames;
            device_.openStream(&parameters, nullptr, RTAUDIO_FLOAT32, request.sampleRate, &bufferFrames,
                               &RtAudioDevice::callback, this, &options, &streamFailed);
            if (device_.getStreamSampleRate() != request.sampleRate) {
                device_.closeStream();
                return failed(SoundDeviceStatus::Kind::refusedRate);
            }
            opened.bufferFrames = bufferFrames;
            opened.latencyFrames = device_.getStreamLatency();
            return SoundDeviceStatus{};
        });
    }

    SoundDeviceStatus startStream() override {
        return guarded([&] {
            device_.startStream();
            if (!device_.isStreamRunning()) return failed(SoundDeviceStatus::Kind::didNotStart);
            return SoundDeviceStatus{};
        });
    }

    bool streamOpen() const override { return device_.isStreamOpen(); }
    bool streamRunning() const override { return device_.isStreamRunning(); }

private:
    static int callback(void* output, void*, unsigned frames, double, unsigned, void* user) {
        const auto* self = static_cast<const RtAudioDevice*>(user);
        self->render_(static_cast<float*>(output), frames, self->user_);
        return 0;
    }

    RtAudio device_;
    unsigned deviceId_ = 0;
    SoundDeviceRender render_ = nullptr;
    void* user_ = nullptr;
};

}  // namespace

}  // namespace korvani

extern "C" __attribute__((visibility("default"))) korvani::SoundDevice* korvani_make_sound_device(
    korvani::SoundDeviceStatus* failure) {
    korvani::SoundDevice* device = nullptr;
    korvani::SoundDeviceStatus status = korvani::guarded([&] {
        device = new korvani::RtAudioDevice;
        return korvani::SoundDeviceStatus{};
    });
    if (failure != nullptr) *failure = std::move(status);
    return device;
}
