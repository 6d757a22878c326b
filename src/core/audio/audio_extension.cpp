// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "core/audio/audio_extension.h"

#include <array>

namespace korvani {
namespace {

constexpr std::array<QLatin1StringView, 9> kAudioExtensions = {
    QLatin1StringView(".mp3"),  QLatin1StringView(".wav"),  QLatin1StringView(".wave"),
    QLatin1StringView(".flac"), QLatin1StringView(".ogg"),  QLatin1StringView(".oga"),
    QLatin1StringView(".opus"), QLatin1StringView(".m4a"),  QLatin1StringView(".aac"),
};

// Length of the matching extension including its dot, 0 when there is none.
qsizetype audioExtensionLength(const QString& fileName) {
    for (const QLatin1StringView extension : kAudioExtensions) {
        if (fileName.endsWith(extension, Qt::CaseInsensitive)) return extension.size();
    }
    return 0;
}

}  // namespace

bool hasAudioExtension(const QString& fileName) { return audioExtensionLength(fileName) > 0; }

QString audioBasename(const QString& fileName) {
    return fileName.left(fileName.size() - audioExtensionLength(fileName));
}

}  // namespace korvani
