// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "core/audio/export_name.h"

#include "core/audio/audio_extension.h"
#include "core/base/rounding.h"

#include <algorithm>

namespace korvani {
namespace {

// Builds the export's file name from the cleaned source name, the key and the tempo, joined by
// underscores. "Loop.mp3" in "F# minor" starts with "Loop_Fsharp-minor_", followed by the tempo
// and "BPM.wav".
constexpr qsizetype kMaxBaseLength = 130;

bool isForbidden(QChar c) {
    switch (c.unicode()) {
    case u'<': case u'>': case u':': case u'"': case u'/':
    case u'\\': case u'|': case u'?': case u'*':
        return true;
    default:
        return c.unicode() < 0x20;
    }
}

QString safeBase(const QString& sourceName) {
    // The extension comes off first, so the trimming below sees the end of the actual name: "Song
    // .mp3" becomes "Song".
    QString base = audioBasename(sourceName);
    for (QChar& c : base) {
        if (isForbidden(c)) c = QLatin1Char('_');
    }
    qsizetype end = base.size();
    while (end > 0 && (base[end - 1] == QLatin1Char('.') || base[end - 1] == QLatin1Char(' ')))
        --end;
    end = std::min(end, kMaxBaseLength);
    // A cut through a surrogate pair would leave half a character with no UTF-8 form:
    // drop the half.
    if (end > 0 && end < base.size() && base[end - 1].isHighSurrogate()) --end;
    base.truncate(end);
    return base.isEmpty() ? QStringLiteral("Track") : base;
}

}  // namespace

QString exportName(const QString& sourceName, const QString& key, double bpm) {
    QString keyPart = key;
    keyPart.replace(QLatin1Char(' '), QLatin1Char('-'));
    keyPart.replace(QLatin1Char('#'), QLatin1String("sharp"));
    return safeBase(sourceName) + QLatin1Char('_') + keyPart + QLatin1Char('_') +
           formatTwoDecimals(bpm) + QLatin1String("BPM.wav");
}

}  // namespace korvani
