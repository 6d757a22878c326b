// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "core/audio/decoded_audio.h"
#include "core/audio/wav_export_metadata.h"
#include "core/base/result.h"

#include <QByteArray>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace korvani {

// The linear gain that brings the peak from `start` on down to the headroom ceiling
// (0 dB = off, -6 or -8 dBFS); 1 when the peak is already at or below it. Headroom only
// ever lowers. Fails with "Ungültiger Headroom-Wert." for any other ceiling, and refuses a
// gain that would leave the track silent but for its peak (a single corrupt sample far
// above the music), which would otherwise export as silence and pass as success.
Result<double> exportGain(std::span<const ChannelView> channels, double start, double headroomDb);

// A 24-bit PCM WAV of the frames from `start` to the end ("fmt ", the metadata chunks,
// "data"), planned in full and written piece by piece: any byte range of the file can be
// written on its own, so a file can go straight where it is stored (a slice at a time into
// an archive) without a whole copy of its own first. Samples are scaled by the headroom
// gain, clamped to -1..1 and rounded half up without dither; NaN is written as 0.
class WavWriter {
public:
    // Checks the channels, the cut point, the headroom and the size, and lays out the header.
    static Result<WavWriter> prepare(std::span<const ChannelView> channels, int rate, double start = 0,
                                     double headroomDb = 0,
                                     const std::optional<WavExportMetadata>& metadata = std::nullopt);

    // The whole file's length in bytes.
    std::uint64_t size() const { return header_.size() + dataSize_ + pad_; }
    // Writes bytes [offset, offset + length) of the file to `out`; the range must lie
    // within size().
    void write(std::uint64_t offset, char* out, std::size_t length) const;
    // The whole file in one buffer.
    QByteArray file() const;

private:
    WavWriter() = default;
    void writeFrames(std::uint64_t frame, std::uint64_t count, char* out) const;

    std::vector<ChannelView> channels_;
    std::size_t first_ = 0;
    double gain_ = 1;
    QByteArray header_;
    std::uint64_t dataSize_ = 0;
    std::uint64_t pad_ = 0;
};

// The whole file at once.
Result<QByteArray> encodeWav(std::span<const ChannelView> channels, int rate, double start = 0,
                             double headroomDb = 0,
                             const std::optional<WavExportMetadata>& metadata = std::nullopt);

}  // namespace korvani
