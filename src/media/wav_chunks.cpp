// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "media/wav_chunks.h"

#include <cstring>

namespace korvani {
namespace {

// Walks the chunk list of a RIFF/WAVE buffer held in memory and returns a view of the same bytes,
// shortened only when a second data chunk turns up. The helpers read a little-endian size and
// compare a four-byte id without checking bounds, so the caller must first make sure the bytes are
// there.
std::uint32_t le32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 | std::uint32_t{bytes[at + 2]} << 16 |
           std::uint32_t{bytes[at + 3]} << 24;
}

bool idAt(std::span<const std::uint8_t> bytes, std::size_t at, const char* id) {
    return std::memcmp(bytes.data() + at, id, 4) == 0;
}

}  // namespace

std::span<const std::uint8_t> withFirstWavDataOnly(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 12 || !idAt(bytes, 0, "RIFF") || !idAt(bytes, 8, "WAVE")) return bytes;
    bool format = false;
    std::size_t firstDataEnd = 0;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::uint64_t size = le32(bytes, at + 4);
        const bool data = idAt(bytes, at, "data");
        if (data && firstDataEnd != 0) return bytes.first(firstDataEnd);
        // 0 and 0xFFFFFFFF are the streaming writers' "length unknown": the audio runs to the end.
        if (data && format && (size == 0 || size == 0xFFFFFFFFu)) return bytes;
        // Chunks are padded to an even length: a chunk at 36 with size 5 ends at 36 + 8 + 5 + 1 =
        // 50. The sum is 64-bit, so a size near 4 GiB cannot wrap round.
        const std::uint64_t end = at + 8 + size + (size & 1);
        if (data && format) firstDataEnd = static_cast<std::size_t>(std::min<std::uint64_t>(end, bytes.size()));
        if (idAt(bytes, at, "fmt ")) format = true;
        if (end > bytes.size()) break;
        at = static_cast<std::size_t>(end);
    }
    return bytes;
}

}  // namespace korvani
