// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "media/truncation_check.h"

#include <cstring>
#include <string_view>

namespace korvani {

namespace {

std::uint32_t le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

bool wavDataCut(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0) return false;
    std::uint64_t offset = 12;
    while (offset + 8 <= bytes.size()) {
        const std::uint8_t* chunk = bytes.data() + offset;
        const std::uint32_t size = le32(chunk + 4);
        if (std::memcmp(chunk, "data", 4) == 0) {
            if (size == 0 || size == 0xFFFFFFFFu) return false;
            return offset + 8 + size > bytes.size();
        }
        offset += 8 + static_cast<std::uint64_t>(size) + (size & 1u);
    }
    return false;
}

// Whether the `available` bytes at `page` begin an Ogg page header, judged on the fields
// present: the whole capture pattern, stream structure version 0 and no header-type flags
// beyond continued, first and last.
bool oggPageStarts(const std::uint8_t* page, std::uint64_t available) {
    if (available < 4 || std::memcmp(page, "OggS", 4) != 0) return false;
    if (available > 4 && page[4] != 0) return false;
    if (available > 5 && (page[5] & ~0x07u) != 0) return false;
    return true;
}

bool oggPageCut(std::span<const std::uint8_t> bytes) {
    constexpr std::uint64_t kHeader = 27;
    std::uint64_t offset = 0;
    while (offset < bytes.size()) {
        const std::uint64_t available = bytes.size() - offset;
        const std::uint8_t* page = bytes.data() + offset;
        // Stray bytes after the last page (players ignore them) or damage of another kind,
        // which is the decoder's call: only a page that has begun can have been cut.
        if (!oggPageStarts(page, available)) return false;
        if (available < kHeader) return true;
        const std::uint64_t segments = page[26];
        if (kHeader + segments > available) return true;
        std::uint64_t body = 0;
        for (std::uint64_t i = 0; i < segments; ++i) body += page[kHeader + i];
        if (kHeader + segments + body > available) return true;
        offset += kHeader + segments + body;
    }
    return false;
}

// Whether the `available` bytes at `frame` begin an ADTS frame header, judged on the fields
// present: the sync word with layer 0, a defined sampling frequency index and a frame
// length that covers at least the header.
bool adtsFrameStarts(const std::uint8_t* frame, std::uint64_t available) {
    if (available < 2 || frame[0] != 0xFF || (frame[1] & 0xF6) != 0xF0) return false;
    if (available > 2 && ((frame[2] >> 2) & 0x0F) > 12) return false;
    if (available > 5) {
        const unsigned length = (frame[3] & 0x03u) << 11 | static_cast<unsigned>(frame[4]) << 3 | frame[5] >> 5;
        if (length < 7) return false;
    }
    return true;
}

bool adtsFrameCut(std::span<const std::uint8_t> bytes) {
    constexpr std::uint64_t kHeader = 7;
    std::uint64_t offset = 0;
    if (bytes.size() >= 10 && std::memcmp(bytes.data(), "ID3", 3) == 0) {
        offset = 10 + ((std::uint64_t{bytes[6]} & 0x7f) << 21 | (std::uint64_t{bytes[7]} & 0x7f) << 14 |
                       (std::uint64_t{bytes[8]} & 0x7f) << 7 | (std::uint64_t{bytes[9]} & 0x7f));
        if (offset > bytes.size()) return true;
    }
    while (offset < bytes.size()) {
        const std::uint64_t available = bytes.size() - offset;
        const std::uint8_t* frame = bytes.data() + offset;
        // As for Ogg: only a frame that has begun can have been cut.
        if (!adtsFrameStarts(frame, available)) return false;
        if (available < kHeader) return true;
        const std::uint64_t length = (std::uint64_t{frame[3]} & 0x03) << 11 | std::uint64_t{frame[4]} << 3 |
                                     std::uint64_t{frame[5]} >> 5;
        if (length > available) return true;
        offset += length;
    }
    return false;
}

}  // namespace

bool endsBeforeItsFraming(std::span<const std::uint8_t> bytes, const char* demuxer) {
    const std::string_view name(demuxer);
    if (name == "wav") return wavDataCut(bytes);
    if (name == "ogg") return oggPageCut(bytes);
    if (name == "aac") return adtsFrameCut(bytes);
    return false;
}

}  // namespace korvani
