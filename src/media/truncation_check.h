// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <cstdint>
#include <span>

namespace korvani {

// Whether a file's own framing shows that it was cut short: a WAV data chunk longer than
// the bytes present, an Ogg page or an ADTS frame that begins (capture pattern or sync
// word, and whatever of its header is present is valid) and runs past the end. libavformat
// quietly decodes what is there in these cases; we refuse such files as damaged rather
// than keep a silently shortened track. Stray bytes after the last whole page or frame
// that do not begin one are not a cut: players ignore them, and so do we. A WAV data size
// of 0 or 0xFFFFFFFF is the streaming writers' "length unknown" and does not count.
// `demuxer` is libavformat's name of the container; other containers are judged by the
// length their headers declare.
bool endsBeforeItsFraming(std::span<const std::uint8_t> bytes, const char* demuxer);

}  // namespace korvani
