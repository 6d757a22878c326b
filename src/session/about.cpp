// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "session/about.h"

#include <array>

namespace korvani {

// Supplies the version text and the fixed table of components with their licences and notices.
// Both are built into the program: the version is the KORVANI_VERSION macro, which must expand to
// a string literal for QStringLiteral to take it, and the table is constant data. Neither function
// reads a file or changes state, so they can be called in any order.
QString programVersion() { return QStringLiteral(KORVANI_VERSION); }

std::span<const ShippedComponent> shippedComponents() {
    // Static because the returned span only points at the rows and does not own them. The size has
    // to change with the rows: a fifteenth row does not compile, while a removed one leaves a last
    // entry of null pointers, not empty strings.
    static constexpr std::array<ShippedComponent, 14> list = {{
        {"Essentia", "tempo, key and tuning analysis", "Analyse von Tempo, Tonart und Stimmung", "AGPL-3.0-or-later",
         "essentia.copyright", "src/dsp"},
        {"libKeyFinder", "key cross-check", "Gegenprüfung der Tonart", "GPL-3.0-or-later", "libkeyfinder.copyright",
         "src/dsp/keycheck"},
        {"Qt 6", "interface, events, settings, network", "Oberfläche, Ereignisse, Einstellungen, Netzwerk",
         "LGPL-3.0-only OR GPL-2.0-only OR GPL-3.0-only", "qt6.copyright", ""},
        {"FFmpeg", "reading and decoding audio files", "Lesen und Dekodieren der Audiodateien",
         "LGPL-2.1-or-later AND GPL-2.0-or-later", "ffmpeg.copyright", ""},
        {"libvorbis, libogg", "decoding Ogg Vorbis that FFmpeg refuses", "Dekodieren von Ogg Vorbis, das FFmpeg ablehnt",
         "BSD-3-Clause", "libvorbis.copyright", ""},
        {"libsoxr", "resampling", "Umrechnen der Abtastrate", "LGPL-2.1-or-later", "soxr.copyright", ""},
        {"FFTW 3", "Fourier transforms", "Fourier-Transformationen", "GPL-2.0-or-later", "fftw3.copyright", ""},
        {"RtAudio", "audio output", "Audioausgabe", "MIT", "rtaudio.copyright", ""},
        {"libsodium", "update signature checks", "Prüfen der Update-Signaturen", "ISC", "libsodium.copyright", ""},
        {"libarchive", "unpacking updates", "Entpacken der Updates", "BSD-2-Clause", "libarchive.copyright", ""},
        {"zlib", "ZIP archives and their checksums", "ZIP-Archive und ihre Prüfsummen", "Zlib", "zlib.copyright", ""},
        {"Inter", "interface font", "Schrift der Oberfläche", "OFL-1.1", "inter.copyright", ""},
        {"Material Symbols Rounded", "icon font", "Symbolschrift", "Apache-2.0", "material-symbols.copyright", ""},
        {"GNU Affero General Public License", "Korvani's own licence", "Korvanis eigene Lizenz", "AGPL-3.0-or-later", "",
         ""},
    }};
    return list;
}

}  // namespace korvani
