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

bool oggPageCut(std::span<const std::uint8_t> bytes) {
    std::uint64_t offset = 0;
    while (offset < bytes.size()) {
        if (offset + 27 > bytes.size()) return true;
        const std::uint8_t* page = bytes.data() + offset;
        // Not a page where one should start: damage of another kind, the decoder's call.
        if (std::memcmp(page, "OggS", 4) != 0) return false;
        const std::uint64_t segments = page[26];
        if (offset + 27 + segments > bytes.size()) return true;
        std::uint64_t body = 0;
        for (std::uint64_t i = 0; i < segments; ++i) body += page[27 + i];
        offset += 27 + segments + body;
    }
    return offset > bytes.size();
}

bool adtsFrameCut(std::span<const std::uint8_t> bytes) {
    std::uint64_t offset = 0;
    if (bytes.size() >= 10 && std::memcmp(bytes.data(), "ID3", 3) == 0) {
        offset = 10 + ((std::uint64_t{bytes[6]} & 0x7f) << 21 | (std::uint64_t{bytes[7]} & 0x7f) << 14 |
                       (std::uint64_t{bytes[8]} & 0x7f) << 7 | (std::uint64_t{bytes[9]} & 0x7f));
    }
    while (offset < bytes.size()) {
        if (offset + 7 > bytes.size()) return true;
        const std::uint8_t* frame = bytes.data() + offset;
        if (frame[0] != 0xFF || (frame[1] & 0xF6) != 0xF0) return false;
        const std::uint64_t length = (std::uint64_t{frame[3]} & 0x03) << 11 | std::uint64_t{frame[4]} << 3 |
                                     std::uint64_t{frame[5]} >> 5;
        if (length < 7) return false;
        offset += length;
    }
    return offset > bytes.size();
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
