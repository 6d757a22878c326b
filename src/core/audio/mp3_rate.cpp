// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "core/audio/mp3_rate.h"
#include "core/audio/audio_texts.h"

#include <algorithm>
#include <optional>

namespace korvani {
namespace {

// Skips a leading ID3v2 tag, then tries one byte offset after another until a frame header is
// found and confirmed. parseHeader() both recognises a header and works out the frame length,
// which tells the search where the next header must be. The second header is needed because the
// sync pattern can turn up by chance in other data.
constexpr std::int64_t kMaxCandidates = 1048576;

// Layer III bit rates in kbit/s for indices 1 to 14 (index 0 is unused here).
constexpr int kBitRatesMpeg1[15] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
// Shared by MPEG-2 and MPEG-2.5.
constexpr int kBitRatesMpeg2[15] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
// In the order of the header's rate index. MPEG-2 halves these values and MPEG-2.5 quarters them,
// so 44100 becomes 22050 or 11025.
constexpr int kBaseRates[3] = {44100, 48000, 32000};

struct FrameHeader {
    int sampleRate = 0;
    std::int64_t frameLength = 0;
};

// Reads the header at `at`; the caller guarantees four readable bytes there.
std::optional<FrameHeader> parseHeader(const std::uint8_t* at) {
    // The sync word is eleven set bits: the whole first byte and the top three of the second.
    if (at[0] != 0xFF || (at[1] & 0xE0) != 0xE0) return std::nullopt;
    const int version = (at[1] >> 3) & 0x03;  // 3 = MPEG-1, 2 = MPEG-2, 0 = MPEG-2.5
    const int layer = (at[1] >> 1) & 0x03;    // 1 = Layer III
    const int bitRateIndex = (at[2] >> 4) & 0x0F;
    const int rateIndex = (at[2] >> 2) & 0x03;
    const int padding = (at[2] >> 1) & 0x01;
    if (version == 1 || layer != 1) return std::nullopt;
    // Bit rate index 0 names no rate, so no frame length follows from it; 15 and rate index 3 are
    // invalid. Refusing them also keeps the table lookups below in range.
    if (bitRateIndex == 0 || bitRateIndex == 15 || rateIndex == 3) return std::nullopt;

    const bool mpeg1 = version == 3;
    const int divisor = mpeg1 ? 1 : (version == 2 ? 2 : 4);
    const std::int64_t sampleRate = kBaseRates[rateIndex] / divisor;
    const std::int64_t bitRate = (mpeg1 ? kBitRatesMpeg1 : kBitRatesMpeg2)[bitRateIndex] * 1000;
    // Samples per frame divided by 8 bits: 1152 / 8 for MPEG-1, 576 / 8 for the others.
    const std::int64_t coefficient = mpeg1 ? 144 : 72;
    // The division must truncate: 128 kbit/s at 44100 Hz gives 417.96, so 417 bytes, or 418 with
    // the padding byte.
    return FrameHeader{static_cast<int>(sampleRate),
                       coefficient * bitRate / sampleRate + padding};
}

}  // namespace

Result<int> mp3Rate(std::span<const std::uint8_t> bytes) {
    const auto length = static_cast<std::int64_t>(bytes.size());
    const std::uint8_t* data = bytes.data();

    std::int64_t startOffset = 0;
    if (length >= 10 && data[0] == 0x49 && data[1] == 0x44 && data[2] == 0x33) {
        // Each size byte carries only seven bits. Bytes 0, 0, 2, 1 give 2 * 128 + 1 = 257.
        const std::int64_t tagSize = (std::int64_t{data[6] & 0x7F} << 21) |
                                     (std::int64_t{data[7] & 0x7F} << 14) |
                                     (std::int64_t{data[8] & 0x7F} << 7) | (data[9] & 0x7F);
        // The tag size leaves out its 10-byte header and the optional 10-byte footer, which flag
        // 0x10 announces.
        startOffset = 10 + tagSize + ((data[5] & 0x10) ? 10 : 0);
    }

    // Signed on purpose: a file under four bytes makes this negative, and a tag claiming to run
    // past the file puts the start beyond it. Either way the loop does not run and the call fails
    // normally.
    const std::int64_t end = std::min(length - 4, startOffset + kMaxCandidates);
    for (std::int64_t i = startOffset; i < end; ++i) {
        const auto header = parseHeader(data + i);
        if (!header) continue;
        // The confirming header must lie wholly inside the file.
        const std::int64_t next = i + header->frameLength;
        if (next + 4 > length) continue;
        const auto follower = parseHeader(data + next);
        if (follower && follower->sampleRate == header->sampleRate) return header->sampleRate;
    }
    return Result<int>::failure(texts::notAnMp3());
}

}  // namespace korvani
