// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "playback/rtaudio_output.h"
#include "playback/playback_texts.h"
#include "playback/sound_device.h"

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>

namespace korvani {

namespace {

// The module lies next to the program: in the build tree and in the installed version folder.
std::string modulePath() {
    std::error_code failed;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", failed);
    if (failed) return kSoundDeviceModule;
    return (program.parent_path() / kSoundDeviceModule).string();
}

// Opened once, by whichever of preloadSoundDevice() and the first open() comes first; never
// closed, as the sound systems' libraries are not made to be unloaded. Null when the module or
// its entry point is missing.
MakeSoundDevice loadedModule() {
    static std::once_flag once;
    static MakeSoundDevice make = nullptr;
    std::call_once(once, [] {
        // Local: the module's RtAudio and sound libraries serve only its own lookups.
        void* module = dlopen(modulePath().c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module != nullptr) make = reinterpret_cast<MakeSoundDevice>(dlsym(module, kMakeSoundDeviceSymbol));
    });
    return make;
}

Error failureOf(const SoundDeviceStatus& status) {
    using Kind = SoundDeviceStatus::Kind;
    switch (status.kind) {
    case Kind::noDevice: return Error{texts::noAudioOutputDevice()};
    case Kind::noStereoDevice: return Error{texts::noStereoOutputDevice()};
    case Kind::refusedRate: return Error{texts::outputRefusedRate()};
    case Kind::didNotStart: return Error{texts::outputDidNotStart()};
    case Kind::deviceError:
        return Error{QString::fromStdString(status.message).trimmed(), FailureKind::Verbatim};
    case Kind::failure:
    case Kind::ok: break;
    }
    return Error{QString::fromLocal8Bit(status.message.c_str()), FailureKind::Verbatim};
}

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

void preloadSoundDevice() {
    std::thread([] { (void)loadedModule(); }).detach();
}

void RtAudioOutput::render(float* output, unsigned frames, void* user) {
    static_cast<AudioEngine*>(user)->render(output, static_cast<int>(frames));
}

Result<std::unique_ptr<RtAudioOutput>> RtAudioOutput::open(const RtAudioSettings& settings) {
    const MakeSoundDevice make = loadedModule();
    if (make == nullptr) return Error{texts::noAudioOutput()};
    std::unique_ptr<RtAudioOutput> output(new RtAudioOutput);
    SoundDeviceStatus status;
    output->device_.reset(make(&status));
    if (!output->device_) return failureOf(status);
    SoundDevice& device = *output->device_;
    unsigned rate = settings.sampleRate;
    unsigned preferred = 0;
    if (status = device.probeDefaultOutput(preferred); !status) return failureOf(status);
    if (rate == 0) rate = preferred != 0 ? preferred : 48000;

    // The engine exists before the stream, so the first callback finds it.
    try {
        output->engine_ = std::make_unique<AudioEngine>(static_cast<int>(rate));
    } catch (const std::exception& error) {
        return Error{QString::fromLocal8Bit(error.what()), FailureKind::Verbatim};
    }
    SoundStreamOpened opened;
    if (status = device.openStream({rate, settings.bufferFrames, settings.numberOfBuffers, &RtAudioOutput::render,
                                    output->engine_.get()},
                                   opened);
        !status)
        return failureOf(status);
    // Some backends report no latency; their queue of buffers is the least there is.
    const double frames = opened.latencyFrames > 0
                              ? static_cast<double>(opened.latencyFrames)
                              : static_cast<double>(opened.bufferFrames) * std::max(1u, settings.numberOfBuffers);
    output->engine_->setOutputLatency(frames / rate);
    // Two callbacks' worth: the one being rendered when the command is sent, and the next.
    output->startLead_ = 2.0 * static_cast<double>(opened.bufferFrames) / rate;
    if (status = device.startStream(); !status) return failureOf(status);
    waitForSteadyClock(*output->engine_);
    return output;
}

RtAudioOutput::~RtAudioOutput() {
    // Stops and closes the stream first, so no callback uses the engine any more.
    device_.reset();
}

Status RtAudioOutput::resume() {
    if (!device_->streamOpen()) return Error{texts::outputClosed()};
    if (!device_->streamRunning()) {
        if (const SoundDeviceStatus status = device_->startStream(); !status) return failureOf(status);
        waitForSteadyClock(*engine_);
    }
    return succeeded();
}

}  // namespace korvani
