// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "core/analysis/key_names.h"

#include "core/analysis/analysis_result.h"

namespace korvani {
namespace {

// Replaces the note of `text` when it starts with one of `from`'s notes and a blank; the
// loose respelling normalizeKey and spellKey keep for text that is no key name.
QString respellPrefix(const QString& text, KeyNotation from, KeyNotation to) {
    // The mode does not matter here: a key name is built only to cut out the note before its first
    // blank.
    for (int pitchClass = 0; pitchClass < 12; ++pitchClass) {
        const MusicalKey key{pitchClass, KeyMode::Major};
        const QString note = keyName(key, from).section(QLatin1Char(' '), 0, 0);
        const QString target = keyName(key, to).section(QLatin1Char(' '), 0, 0);
        // Notes spelled alike in both notations need no replacement.
        if (note == target) continue;
        // The added blank makes the whole note match, so a note is not mistaken for the start of a
        // longer one. What follows the note is kept unchanged.
        if (text.startsWith(note + QLatin1Char(' '))) return target + text.mid(note.size());
    }
    return text;
}

}  // namespace

QStringList allKeyNames() {
    QStringList names;
    for (int i = 0; i < kKeyCount; ++i) names << keyName(MusicalKey::at(i));
    return names;
}

// Text that cannot be parsed is not rejected: at most its leading note is respelled, otherwise it
// comes back as given. canonicalKey is the strict variant and returns an empty string instead.
QString normalizeKey(const QString& key) {
    if (const auto parsed = parseKey(key)) return keyName(*parsed);
    return respellPrefix(key, KeyNotation::Flat, KeyNotation::Sharp);
}

QString spellKey(const QString& key, KeyNotation notation) {
    // Parses with the sharp notation only, which is why displayKey runs normalizeKey first.
    if (const auto parsed = parseKey(key, {KeyNotation::Sharp})) return keyName(*parsed, notation);
    return notation == KeyNotation::Flat ? respellPrefix(key, KeyNotation::Sharp, KeyNotation::Flat) : key;
}

QString displayKey(const QString& key, KeyNotation notation) { return spellKey(normalizeKey(key), notation); }

QString canonicalKey(const QString& value) {
    const auto parsed = parseKey(value);
    return parsed ? keyName(*parsed) : QString();
}

QStringList nextKeys(const AnalysisResult& result, const QString& currentKey) {
    const QString current = normalizeKey(currentKey);
    // The order sets the priority: the result's own key, then essentiaKey, then the alternatives.
    QStringList sources{result.key, result.essentiaKey.value_or(QString())};
    sources += result.alternatives;
    QStringList keys;
    for (const QString& source : sources) {
        const QString key = normalizeKey(source);
        // Comparing normalised names lets two spellings of one key count as the same. The result
        // has at most two keys and may be empty.
        if (key.isEmpty() || key == current || keys.contains(key)) continue;
        keys << key;
        if (keys.size() == 2) break;
    }
    return keys;
}

QStringList harmonicKeys(const QString& key) {
    const auto parsed = parseKey(key);
    if (!parsed) return {};
    const MusicalKey k = *parsed;
    // The list holds the relative key, then the keys 7 and 5 semitones up in the same mode. A
    // minor gives C major, E minor and D minor; C major gives A minor, G major and F major.
    if (k.mode == KeyMode::Minor)
        return {keyName({k.transposed(3).pitchClass, KeyMode::Major}), keyName(k.transposed(7)), keyName(k.transposed(5))};
    return {keyName({k.transposed(9).pitchClass, KeyMode::Minor}), keyName(k.transposed(7)), keyName(k.transposed(5))};
}

}  // namespace korvani
