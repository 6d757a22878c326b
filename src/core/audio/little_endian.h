// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <QByteArray>

#include <cstdint>

namespace korvani {

// Little-endian writers shared by the RIFF encoder, its metadata chunks and the stored ZIP
// writer, so the byte order is decided in one place.

inline void putLe16(char* at, std::uint16_t value) {
    at[0] = static_cast<char>(value & 0xFF);
    at[1] = static_cast<char>(value >> 8);
}

inline void putLe32(char* at, std::uint32_t value) {
    at[0] = static_cast<char>(value & 0xFF);
    at[1] = static_cast<char>((value >> 8) & 0xFF);
    at[2] = static_cast<char>((value >> 16) & 0xFF);
    at[3] = static_cast<char>(value >> 24);
}

// Low 24 bits of a two's-complement value.
inline void putLe24(char* at, std::int32_t value) {
    at[0] = static_cast<char>(value & 0xFF);
    at[1] = static_cast<char>((value >> 8) & 0xFF);
    at[2] = static_cast<char>((value >> 16) & 0xFF);
}

inline void appendLe16(QByteArray& out, std::uint16_t value) {
    char bytes[2];
    putLe16(bytes, value);
    out.append(bytes, 2);
}

inline void appendLe32(QByteArray& out, std::uint32_t value) {
    char bytes[4];
    putLe32(bytes, value);
    out.append(bytes, 4);
}

}  // namespace korvani
