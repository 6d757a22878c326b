// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <string>

// The sound device as the program's RtAudio module offers it (rtaudio_device.cpp, built as
// korvani-rtaudio.so next to the program). RtAudio links the libraries of every sound system it
// knows (JACK, PulseAudio, ALSA and through them some twenty more), and loading them cost each
// start-up about 2 ms before main(); the program opens the module after its first frame
// instead (rtaudio_output.h). Only this header is shared: nothing of the program is linked
// into the module, and no exception crosses between them.
namespace korvani {

struct SoundDeviceStatus {
    enum class Kind {
        ok,
        noDevice,        // no output device at all
        noStereoDevice,  // the default device has fewer than two output channels
        refusedRate,     // the stream opened at another rate than asked
        didNotStart,     // the stream was started and does not run
        deviceError,     // RtAudio's own text in `message`
        failure,         // another exception's text in `message`
    };
    Kind kind = Kind::ok;
    std::string message;
    explicit operator bool() const { return kind == Kind::ok; }
};

// Renders `frames` interleaved stereo frames on the device's real-time thread.
using SoundDeviceRender = void (*)(float* output, unsigned frames, void* user);

struct SoundStreamRequest {
    unsigned sampleRate = 0;
    unsigned bufferFrames = 0;
    unsigned numberOfBuffers = 0;
    SoundDeviceRender render = nullptr;
    void* user = nullptr;
};

struct SoundStreamOpened {
    unsigned bufferFrames = 0;  // frames per callback, as the device settled them
    long latencyFrames = 0;     // as the stream reports it; 0 or less when it reports none
};

// The default output through RtAudio (PulseAudio where it is available). Destroying it stops
// and closes the stream, after which no render call runs any more.
class SoundDevice {
public:
    virtual ~SoundDevice() = default;
    // The default output's preferred rate (0 when it names none), or why it cannot play stereo.
    virtual SoundDeviceStatus probeDefaultOutput(unsigned& preferredRate) = 0;
    virtual SoundDeviceStatus openStream(const SoundStreamRequest& request, SoundStreamOpened& opened) = 0;
    // Starts the open stream; ok once it runs.
    virtual SoundDeviceStatus startStream() = 0;
    virtual bool streamOpen() const = 0;
    virtual bool streamRunning() const = 0;
};

// The module's one entry point: a device, or null with the reason in `failure`.
using MakeSoundDevice = SoundDevice* (*)(SoundDeviceStatus* failure);
inline constexpr const char* kMakeSoundDeviceSymbol = "korvani_make_sound_device";
inline constexpr const char* kSoundDeviceModule = "korvani-rtaudio.so";

}  // namespace korvani
