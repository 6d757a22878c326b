// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

// The MP3 rate probe and the checks for files cut short, on any bytes.
#include "fuzz_support.h"

#include "core/audio/mp3_rate.h"
#include "media/truncation_check.h"
#include "media/vorbis_file.h"

using namespace korvani;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::Bytes bytes(data, size);
    const auto rate = mp3Rate(bytes);
    if (rate) {
        constexpr int kRates[] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};
        fuzz::require(std::find(std::begin(kRates), std::end(kRates), *rate) != std::end(kRates), "an MPEG sample rate");
    }
    for (const char* demuxer : {"mp3", "ogg", "flac", "wav", "aac", "mov,mp4,m4a,3gp,3g2,mj2"})
        (void)endsBeforeItsFraming(bytes, demuxer);
    (void)looksLikeOggVorbis(bytes);
    return 0;
}
