// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <cstdint>

namespace korvani {

class BufferSource;

using SourceId = std::uint32_t;
using VoiceId = std::uint32_t;

// The two buses of the output: every playing track feeds the music bus, every click the
// click bus; each has its own level.
enum class Bus : std::uint8_t { Music, Click };

// A request from the interface thread to the render thread, copied through the command
// queue. Times are frames of the output clock; a time already past takes effect at once.
struct EngineCommand {
    enum class Kind : std::uint8_t { StartSource, StopSource, StartVoice, StopVoice, SetBusTarget, CancelBus };

    Kind kind = Kind::StopSource;
    Bus bus = Bus::Music;
    std::uint32_t id = 0;
    std::int64_t frame = 0;     // start frame, or the frame a bus change begins or is cancelled from
    std::int64_t endFrame = 0;  // stop frame of a voice
    double value = 0;           // voice frequency, or bus target
    double extra = 0;           // voice peak, or bus time constant in frames
    BufferSource* source = nullptr;  // StartSource: handed over until it comes back
};

// A source the render thread is done with, handed back to be freed on the interface
// thread; `ended` when it played to its natural end (not stopped, not refused).
struct ReturnedSource {
    SourceId id = 0;
    BufferSource* source = nullptr;
    bool ended = false;
};

}  // namespace korvani
