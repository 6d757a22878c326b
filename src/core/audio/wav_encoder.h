// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "core/audio/decoded_audio.h"
#include "core/audio/wav_export_metadata.h"
#include "core/base/result.h"

#include <QByteArray>

#include <optional>
#include <span>

namespace korvani {

// The linear gain that brings the peak from `start` on down to the headroom ceiling
// (0 dB = off, -6 or -8 dBFS); 1 when the peak is already at or below it. Headroom only
// ever lowers. Fails with "Ungültiger Headroom-Wert." for any other ceiling, and refuses a
// gain that would leave the track silent but for its peak (a single corrupt sample far
// above the music), which would otherwise export as silence and pass as success.
Result<double> exportGain(std::span<const ChannelView> channels, double start, double headroomDb);

// A complete 24-bit PCM WAV of the frames from `start` to the end: "fmt ", the metadata
// chunks, "data". Samples are scaled by the headroom gain, clamped to -1..1 and rounded
// half up without dither; NaN is written as 0.
Result<QByteArray> encodeWav(std::span<const ChannelView> channels, int rate, double start = 0,
                             double headroomDb = 0,
                             const std::optional<WavExportMetadata>& metadata = std::nullopt);

}  // namespace korvani
