// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "core/audio/decoded_audio.h"
#include "core/base/result.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <limits>
#include <span>

namespace korvani {

struct DecodeRequest {
    int sampleRate = 0;  // rate of the returned audio; the stream is resampled only when it differs
    // Decoding stops once the audio is longer than this many frames (the caller refuses such
    // audio anyway), so a tiny file that expands without end cannot exhaust memory. -1: no limit.
    std::int64_t frameLimit = -1;
    const std::atomic<bool>* cancel = nullptr;  // raised: give up as soon as possible
    // Decoded audio may take at most this many bytes (frames x channels x 4): the memory the
    // session has left. A stream that declares more is refused before decoding; one that
    // decodes to more is refused as the frame that would pass it arrives, so a small file
    // that expands to gigabytes never costs more than this.
    std::uint64_t byteLimit = std::numeric_limits<std::uint64_t>::max();
};

// The failures of decodeAudio for audio beyond the request's limits, of the kinds
// FailureKind::BeyondFrameLimit and FailureKind::BeyondByteLimit.
inline Error declaredTooLong() {
    return Error{QStringLiteral("the stream declares more frames than the limit"), FailureKind::BeyondFrameLimit};
}
inline Error exceedsByteLimit() {
    return Error{QStringLiteral("the decoded audio exceeds the byte limit"), FailureKind::BeyondByteLimit};
}

// Decodes the main audio stream of a whole file held in memory to float planes, keeping its
// channel count. Priming and padding samples that the container declares are dropped, and
// M4A audio is cut to the duration its header declares. Fails on anything that yields no
// audio, on a stream that changes its format mid-way, and on a file that ends well before
// the length its header declares (a truncated file). Ogg Vorbis that libavformat or
// libavcodec cannot open or decode is decoded by libvorbisfile, to the same planes.
Result<DecodedAudio> decodeAudio(std::span<const std::uint8_t> bytes, const QString& fileName,
                                 const DecodeRequest& request);

}  // namespace korvani
