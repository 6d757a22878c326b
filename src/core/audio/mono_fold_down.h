// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "core/audio/decoded_audio.h"

#include <span>
#include <vector>

namespace korvani {

// The mono signal the analysis works on. Stereo is averaged, unless the channels cancel
// each other (one is the other inverted, or nearly): then the louder channel is taken as
// it is, so the analysis never sees the near-silent average. The test reads every 64th
// frame. A mono track is copied as it is.
std::vector<float> foldDownToMono(std::span<const ChannelView> channels);

}  // namespace korvani
