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
    return base;
}

qsizetype utf8Bytes(char32_t codePoint) {
    return codePoint < 0x80 ? 1 : codePoint < 0x800 ? 2 : codePoint < 0x10000 ? 3 : 4;
}

}  // namespace

QString fitUtf8(const QString& text, qsizetype maxBytes) {
    qsizetype bytes = 0;
    qsizetype end = 0;
    while (end < text.size()) {
        qsizetype units = 1;
        char32_t codePoint = text[end].unicode();
        if (text[end].isHighSurrogate() && end + 1 < text.size() && text[end + 1].isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(text[end], text[end + 1]);
            units = 2;
        }
        // A lone surrogate is written as U+FFFD, three bytes.
        const qsizetype size = QChar::isSurrogate(codePoint) ? 3 : utf8Bytes(codePoint);
        if (bytes + size > maxBytes) break;
        bytes += size;
        end += units;
    }
    return text.left(end);
}

QString exportName(const QString& sourceName, const QString& key, double bpm) {
    QString keyPart = key;
    keyPart.replace(QLatin1Char(' '), QLatin1Char('-'));
    keyPart.replace(QLatin1Char('#'), QLatin1String("sharp"));
    const QString suffix = QLatin1Char('_') + keyPart + QLatin1Char('_') + formatTwoDecimals(bpm) +
                           QLatin1String("BPM.wav");
    // 130 units of letters outside ASCII can take up to 390 bytes, past what a disk allows.
    QString base = fitUtf8(safeBase(sourceName), kMaxFileNameBytes - suffix.toUtf8().size());
    if (base.isEmpty()) base = QStringLiteral("Track");
    return base + suffix;
}

}  // namespace korvani
