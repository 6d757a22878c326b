// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "core/analysis/key_names.h"

#include "core/analysis/analysis_result.h"

namespace korvani {
namespace {

// Converts, checks and relates key names of the form note, blank, scale. Flats are first replaced
// by sharps through normalizeKey, because noteIndex looks names up in the sharps-only kNoteNames.
// canonicalKey and harmonicKeys then split the text at the first blank, while spellKey uses the
// same alias table in reverse for display.
struct Alias {
    const char* flat;
    const char* sharp;
};
constexpr Alias kFlatAliases[] = {{"Db", "C#"}, {"Eb", "D#"}, {"Gb", "F#"}, {"Ab", "G#"}, {"Bb", "A#"}};

int noteIndex(QStringView note) {
    for (int i = 0; i < 12; ++i)
        if (note == QLatin1String(kNoteNames[i])) return i;
    return -1;
}

// The double modulo wraps any index into 0 to 11, negative ones included: 14 becomes 2, and -1
// becomes 11.
QString noteAt(int index) { return QString::fromLatin1(kNoteNames[((index % 12) + 12) % 12]); }

}  // namespace

QStringList allKeyNames() {
    QStringList names;
    // keyScores picks names by position, so the order of major before minor for each note must
    // stay.
    for (const char* note : kNoteNames) {
        names << QString::fromLatin1(note) + QStringLiteral(" Major")
              << QString::fromLatin1(note) + QStringLiteral(" Minor");
    }
    return names;
}

QString normalizeKey(const QString& key) {
    for (const Alias& alias : kFlatAliases) {
        // The blank belongs to the prefix, so "Dbx Major" is left alone. mid(2) then keeps the
        // blank and the scale.
        const QString prefix = QString::fromLatin1(alias.flat) + QLatin1Char(' ');
        if (key.startsWith(prefix)) return QString::fromLatin1(alias.sharp) + key.mid(2);
    }
    return key;
}

QString spellKey(const QString& key, KeySpelling spelling) {
    if (spelling == KeySpelling::Sharp) return key;
    for (const Alias& alias : kFlatAliases) {
        const QString prefix = QString::fromLatin1(alias.sharp) + QLatin1Char(' ');
        if (key.startsWith(prefix)) return QString::fromLatin1(alias.flat) + key.mid(2);
    }
    return key;
}

QString displayKey(const QString& key, KeySpelling spelling) {
    return spellKey(normalizeKey(key), spelling);
}

QString canonicalKey(const QString& value) {
    const QString key = normalizeKey(value);
    const qsizetype blank = key.indexOf(QLatin1Char(' '));
    // Rejects both a missing blank (-1) and an empty note (0).
    if (blank < 1) return {};
    const QStringView note = QStringView(key).left(blank);
    const QStringView scale = QStringView(key).mid(blank + 1);
    if (noteIndex(note) < 0) return {};
    if (scale != QLatin1String("Major") && scale != QLatin1String("Minor")) return {};
    return key;
}

QStringList nextKeys(const AnalysisResult& result, const QString& currentKey) {
    const QString current = normalizeKey(currentKey);
    QStringList sources{result.key, result.essentiaKey.value_or(QString())};
    sources += result.alternatives;
    QStringList keys;
    for (const QString& source : sources) {
        const QString key = normalizeKey(source);
        // Unset sources arrive as empty texts and are dropped here. Comparing after normalising
        // makes "Db Major" and "C# Major" count as one key.
        if (key.isEmpty() || key == current || keys.contains(key)) continue;
        keys << key;
        if (keys.size() == 2) break;
    }
    return keys;
}

QStringList harmonicKeys(const QString& key) {
    const QString normalized = normalizeKey(key);
    const qsizetype blank = normalized.indexOf(QLatin1Char(' '));
    if (blank < 1) return {};
    const int index = noteIndex(QStringView(normalized).left(blank));
    const QStringView scale = QStringView(normalized).mid(blank + 1);
    if (index < 0) return {};
    const QString major = QStringLiteral(" Major");
    const QString minor = QStringLiteral(" Minor");
    // The offsets are semitones. A Minor has index 9, so 12, 16 and 14 wrap to 0, 4 and 2: C
    // Major, E Minor and D Minor.
    if (scale == QLatin1String("Minor"))
        return {noteAt(index + 3) + major, noteAt(index + 7) + minor, noteAt(index + 5) + minor};
    if (scale == QLatin1String("Major"))
        return {noteAt(index + 9) + minor, noteAt(index + 7) + major, noteAt(index + 5) + major};
    return {};
}

}  // namespace korvani
