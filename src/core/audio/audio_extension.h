// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <QString>

namespace korvani {

// Whether a file name ends, in any letter case, in one of the audio extensions the
// import accepts (.mp3 .wav .wave .flac .ogg .oga .opus .m4a .aac).
bool hasAudioExtension(const QString& fileName);

// The file name without one trailing audio extension; any other ending is kept
// ("Song.Mp3" -> "Song", "loop.aiff" stays as it is).
QString audioBasename(const QString& fileName);

}  // namespace korvani
