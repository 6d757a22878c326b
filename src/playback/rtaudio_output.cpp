// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "playback/rtaudio_output.h"
#include "playback/playback_texts.h"

#include <rtaudio/RtAudio.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace korvani {

namespace {

constexpr unsigned kChannels = 2;

QString errorText(const RtAudioError& error) { return QString::fromStdString(error.getMessage()).trimmed(); }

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

// A stream that starts takes a whole queue of blocks as fast as they can be rendered and
// only then one block at a time. A source started during that burst begins after the
// frames the clock has already run past: the first play after opening lost the first
// milliseconds from Sample 0. So a start returns once the clock has stood still for a
// moment (the device waits for room), or after a limit.
void waitForSteadyClock(const AudioEngine& engine) {
    using Clock = std::chrono::steady_clock;
    constexpr auto kPoll = std::chrono::milliseconds(1);
    constexpr int kStillPolls = 2;
    const auto deadline = Clock::now() + std::chrono::milliseconds(250);
    std::int64_t seen = engine.framesRendered();
    int still = 0;
    while (Clock::now() < deadline) {
        std::this_thread::sleep_for(kPoll);
        const std::int64_t frames = engine.framesRendered();
        still = frames > 0 && frames == seen ? still + 1 : 0;
        if (still >= kStillPolls) return;
        seen = frames;
    }
}

}  // namespace

int RtAudioOutput::callback(void* output, void*, unsigned frames, double, unsigned, void* user) {
    static_cast<AudioEngine*>(user)->render(static_cast<float*>(output), static_cast<int>(frames));
    return 0;
}

Result<std::unique_ptr<RtAudioOutput>> RtAudioOutput::open(const RtAudioSettings& settings) {
    std::unique_ptr<RtAudioOutput> output(new RtAudioOutput);
    try {
        output->device_ = std::make_unique<RtAudio>(preferredApi());
        RtAudio& device = *output->device_;
        device.showWarnings(false);
        if (device.getDeviceCount() == 0) return Error{texts::noAudioOutputDevice()};
        RtAudio::StreamParameters parameters;
        parameters.deviceId = device.getDefaultOutputDevice();
        parameters.nChannels = kChannels;
        const RtAudio::DeviceInfo info = device.getDeviceInfo(parameters.deviceId);
        if (!info.probed || info.outputChannels < kChannels) return Error{texts::noStereoOutputDevice()};
        unsigned rate = settings.sampleRate;
        if (rate == 0) rate = info.preferredSampleRate != 0 ? info.preferredSampleRate : 48000;

        // The engine exists before the stream, so the first callback finds it.
        output->engine_ = std::make_unique<AudioEngine>(static_cast<int>(rate));
        RtAudio::StreamOptions options;
        options.numberOfBuffers = settings.numberOfBuffers;
        options.streamName = "Korvani";
        unsigned bufferFrames = settings.bufferFrames;
        device.openStream(&parameters, nullptr, RTAUDIO_FLOAT32, rate, &bufferFrames, &RtAudioOutput::callback,
                          output->engine_.get(), &options, &streamFailed);
        if (device.getStreamSampleRate() != rate) {
            device.closeStream();
            return Error{texts::outputRefusedRate()};
        }
        // Some backends report no latency; their queue of buffers is the least there is.
        const long reported = device.getStreamLatency();
        const double frames = reported > 0 ? static_cast<double>(reported)
                                           : static_cast<double>(bufferFrames) * std::max(1u, settings.numberOfBuffers);
        output->engine_->setOutputLatency(frames / rate);
        // Two callbacks' worth: the one being rendered when the command is sent, and the next.
        output->startLead_ = 2.0 * static_cast<double>(bufferFrames) / rate;
        device.startStream();
        if (!device.isStreamRunning()) return Error{texts::outputDidNotStart()};
        waitForSteadyClock(*output->engine_);
    } catch (const RtAudioError& error) {
        return Error{errorText(error), FailureKind::Verbatim};
    } catch (const std::exception& error) {
        return Error{QString::fromLocal8Bit(error.what()), FailureKind::Verbatim};
    }
    return output;
}

RtAudioOutput::~RtAudioOutput() {
    if (!device_) return;
    try {
        if (device_->isStreamRunning()) device_->stopStream();
        if (device_->isStreamOpen()) device_->closeStream();
    } catch (const RtAudioError&) {
        // Closing a stream whose server went away: nothing left to do.
    }
    // The stream is closed, so no callback uses the engine any more.
    device_.reset();
}

Status RtAudioOutput::resume() {
    try {
        if (!device_->isStreamOpen()) return Error{texts::outputClosed()};
        if (!device_->isStreamRunning()) {
            device_->startStream();
            if (!device_->isStreamRunning()) return Error{texts::outputDidNotStart()};
            waitForSteadyClock(*engine_);
        }
    } catch (const RtAudioError& error) {
        return Error{errorText(error), FailureKind::Verbatim};
    }
    return succeeded();
}

}  // namespace korvani
