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
};

}  // namespace korvani
