// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "core/base/result.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <span>

namespace korvani {

// What a file's container headers say about its main audio stream.
struct ContainerInfo {
    int sampleRate = 0;  // 0 when the headers give none; for Opus the encoder's input rate
    QString codec;       // "Opus" for Opus, otherwise libavcodec's short name ("flac", "aac", ...)
    QString container;   // libavformat's demuxer name ("wav", "ogg", "mov,mp4,m4a,3gp,3g2,mj2", ...)
    std::optional<double> durationSeconds;  // absent when unknown or only guessed from the bit rate
    std::optional<int> channels;            // absent when unknown
};

// Reads the container headers of a whole file held in memory, without decoding the audio
// (a few packets are parsed only where the headers carry no rate or channel count, as for
// MP3, FLAC and raw AAC). Embedded cover images are never taken for the audio stream.
// Ogg Vorbis whose headers libavformat rejects is read by libvorbisfile, with the same
// fields. Fails when no audio stream is found.
Result<ContainerInfo> probeContainer(std::span<const std::uint8_t> bytes, const QString& fileName);

}  // namespace korvani
