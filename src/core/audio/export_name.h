// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <QString>

namespace korvani {

// Most file systems refuse a file name longer than this many bytes (ext4, ZFS, the ZIP
// tools that unpack onto them); UTF-8 is what they count in.
inline constexpr qsizetype kMaxFileNameBytes = 255;

// "<base>_<key>_<bpm>BPM.wav": the source name without its audio extension, made safe
// as a file name (at most 130 UTF-16 units, "Track" when nothing is left), the key with
// "-" for spaces and "sharp" for "#", the tempo with up to two decimals. The base is cut
// further, whole characters at a time, so the name fits kMaxFileNameBytes in UTF-8.
QString exportName(const QString& sourceName, const QString& key, double bpm);

// The longest start of `text` whose UTF-8 form takes at most `maxBytes`, never ending in
// half a surrogate pair.
QString fitUtf8(const QString& text, qsizetype maxBytes);

}  // namespace korvani
