// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

// Probing and decoding a whole file held in memory, as the import does, for one container
// (the file name's extension, KORVANI_FUZZ_EXTENSION). Decoded audio must be whole and finite.
#include "fuzz_support.h"

#include "media/audio_decoder.h"
#include "media/container_probe.h"

#include <cmath>

using namespace korvani;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::Bytes bytes(data, size);
    const QString name = QStringLiteral("fuzz.") + QStringLiteral(KORVANI_FUZZ_EXTENSION);
    const auto info = probeContainer(bytes, name);
    const int rate = info.ok() && info->sampleRate >= 8000 && info->sampleRate <= 96000 ? info->sampleRate : 44100;
    // A few seconds are enough to reach every code path; the limit keeps a header that
    // claims hours from costing minutes.
    const auto audio = decodeAudio(bytes, name, DecodeRequest{rate, 4 * rate, nullptr});
    if (!audio) return 0;
    fuzz::require(audio->frames() > 0 && audio->channelCount() > 0, "decoded audio holds frames");
    fuzz::require(audio->sampleRate == rate, "decoded at the requested rate");
    for (const auto& plane : audio->channels) {
        fuzz::require(static_cast<std::int64_t>(plane.size()) == audio->frames(), "channels of equal length");
        for (float v : plane) fuzz::require(std::isfinite(v), "decoded samples are finite");
    }
    return 0;
}
