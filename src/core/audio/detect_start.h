// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "core/audio/decoded_audio.h"

#include <cstdint>
#include <span>

namespace korvani {

struct StartDetection {
    std::int64_t sample = 0;
    bool silent = true;  // no sustained sound above the threshold was found
};

// Finds Sample 0: the first stretch of sustained sound above `db` dBFS (isolated clicks
// shorter than a fifth of a 2 ms window do not count), then walks back over the soft
// lead-in down to 20 dB below the threshold. A frame's level is its largest absolute
// sample across the channels. Channels should be equally long; only the frames all of
// them have are read.
StartDetection detectStart(std::span<const ChannelView> channels, int rate, double db = -60.0);

}  // namespace korvani
