// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "core/base/result.h"
#include "playback/audio_engine.h"

namespace korvani {

// Where the engine's blocks go: a sound device (RtAudioOutput) or a renderer driven by
// hand (OfflineRenderer). The transport and the metronome only see this.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    virtual AudioEngine& engine() = 0;
    // Makes the output run again after the platform suspended it; running output stays so.
    virtual Status resume() = 0;
    // How far ahead of the clock a start is placed so the render thread has the command
    // before it renders that moment: a start it has already passed would lose its first
    // frames. None for an output that renders only when asked.
    virtual double startLead() const { return 0.0; }
};

}  // namespace korvani
