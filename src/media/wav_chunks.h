// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <cstdint>
#include <span>

namespace korvani {

// A RIFF/WAVE file cut right after its first data chunk when another "data" chunk follows
// it; any other bytes unchanged. libavformat takes the last data chunk it meets, so junk
// appended after a file (a tagger's leftovers, a second recording's header) would stand
// in for the real audio. The first data chunk after the format is what every writer means.
std::span<const std::uint8_t> withFirstWavDataOnly(std::span<const std::uint8_t> bytes);

}  // namespace korvani
