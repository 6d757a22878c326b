// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "core/base/result.h"

#include <cstdint>
#include <span>

namespace korvani {

// The sample rate of an MP3 file, found without decoding: the first MPEG Layer III frame
// header (after an ID3v2 tag) that is confirmed by a second header of the same rate one
// frame length later. Only the first 1048576 candidate offsets are examined, so a
// damaged file fails quickly. Fails with "Keine gültige MP3 erkannt. …".
Result<int> mp3Rate(std::span<const std::uint8_t> bytes);

}  // namespace korvani
