// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "core/audio/decoded_audio.h"
#include "core/base/result.h"
#include "session/track.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <span>

namespace korvani {

inline constexpr std::int64_t kMaxFileBytes = 262144000;          // 250 MiB
inline constexpr int kMaxTracks = 12;
inline constexpr int kMaxSeconds = 1200;                          // 20 minutes
inline constexpr int kMaxChannels = 2;
inline constexpr int kMinSampleRate = 8000;
inline constexpr int kMaxSampleRate = 96000;
inline constexpr std::uint64_t kSessionAudioBytes = 419430400;   // 400 MiB of decoded audio

struct DecodeTarget {
    int rate = 0;
    QString format;  // heading label: "MP3", else the extension in capitals
};

// Finds the rate to decode at: the MP3 frame probe for .mp3 names, the container probe
// otherwise, with the rate, duration and channel limits the probe can already tell.
Result<DecodeTarget> chooseDecodeTarget(const QString& fileName, std::span<const std::uint8_t> bytes);

// The duration and channel limits on the decoded audio.
Status checkDecodedAudio(const DecodedAudio& audio);

// Whether audio costing `incomingBytes` fits beside the `heldBytes` the session's decoded
// tracks already take.
Status checkSessionMemory(std::uint64_t heldBytes, std::uint64_t incomingBytes);

struct ImportedAudio {
    SharedAudio audio;
    QString format;
};

// Reads, probes and decodes one file and checks its limits: the part of an import that runs
// off the interface thread. `memoryLeft` is what the session's decoded audio may still grow
// by; audio that needs more is refused while it decodes, before it takes the memory. A
// raised `cancel` makes it give up.
Result<ImportedAudio> importFile(const SourceFile& file, std::uint64_t memoryLeft = kSessionAudioBytes,
                                 const std::atomic<bool>* cancel = nullptr);

}  // namespace korvani
