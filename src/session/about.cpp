// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "session/about.h"

#include <array>

namespace korvani {

// Supplies the program's version text and the table of components it ships. Both are fixed at
// compile time: the version comes from the KORVANI_VERSION macro, which must be a string literal
// for QStringLiteral, and the table is a constant array handed out as a view, so neither needs any
// set-up before a call.
QString programVersion() { return QStringLiteral(KORVANI_VERSION); }

std::span<const ShippedComponent> shippedComponents() {
    // Static storage keeps the returned span valid after the function ends; a plain local array
    // would leave it dangling. The count must follow the entries: one entry too many does not
    // compile, while too large a count adds entries whose pointers are null.
    static constexpr std::array<ShippedComponent, 15> list = {{
        {"Essentia (algorithms followed in src/dsp)", "tempo, key and tuning analysis", "AGPL-3.0-or-later", "essentia.copyright"},
        {"libKeyFinder (method and choices followed in src/dsp/keycheck)", "key cross-check", "GPL-3.0-or-later", "libkeyfinder.copyright"},
        {"Qt 6", "interface, events, settings, network", "LGPL-3.0-only OR GPL-2.0-only OR GPL-3.0-only", "qt6.copyright"},
        {"FFmpeg (libavformat, libavcodec, libswresample, libavutil)", "probing and decoding", "LGPL-2.1-or-later AND GPL-2.0-or-later", "ffmpeg.copyright"},
        {"libvorbis, libogg", "decoding Ogg Vorbis that FFmpeg refuses", "BSD-3-Clause", "libvorbis.copyright"},
        {"libsoxr", "resampling", "LGPL-2.1-or-later", "soxr.copyright"},
        {"FFTW 3", "Fourier transforms", "GPL-2.0-or-later", "fftw3.copyright"},
        {"RtAudio", "audio output", "MIT", "rtaudio.copyright"},
        {"libsodium", "update signature checks", "ISC", "libsodium.copyright"},
        {"libarchive", "unpacking updates", "BSD-2-Clause", "libarchive.copyright"},
        {"minizip", "ZIP archives", "Zlib", "minizip.copyright"},
        {"zlib", "ZIP checksums", "Zlib", "zlib.copyright"},
        {"Inter (font)", "interface text", "OFL-1.1", "inter.copyright"},
        {"Material Symbols Rounded (font)", "icons", "Apache-2.0", "material-symbols.copyright"},
        {"GNU Affero General Public License", "Korvani's own licence", "AGPL-3.0-or-later", ""},
    }};
    return list;
}

}  // namespace korvani
