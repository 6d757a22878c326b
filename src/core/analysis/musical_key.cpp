// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "core/analysis/musical_key.h"

#include <algorithm>

namespace korvani {
namespace {

// Turns keys into text and text back into keys. Each row of kNotations ties a notation to its id,
// naming function and case rule; keyName calls that function, and parseKey compares its input with
// the names the same function gives for the 24 keys, so writing and reading cannot drift apart.
constexpr std::array<const char*, 12> kSharpNotes = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
constexpr std::array<const char*, 12> kFlatNotes = {"C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B"};

// The pitch class indexes the table unchecked, so it must lie in 0 to 11.
QString spelled(const std::array<const char*, 12>& notes, MusicalKey key) {
    return QString::fromLatin1(notes[static_cast<std::size_t>(key.pitchClass)]) +
           (key.mode == KeyMode::Major ? QStringLiteral(" Major") : QStringLiteral(" Minor"));
}

// The wheel's number of a key: one step per fifth, the relative major and minor on the same
// number, A Minor (and C Major) on `aMinorAt`.
int wheelNumber(MusicalKey key, int aMinorAt) {
    // A major key takes the number of its relative minor, 9 semitones up: G (7) gives 16 % 12 = 4,
    // E.
    const int minorRoot = key.mode == KeyMode::Minor ? key.pitchClass : (key.pitchClass + 9) % 12;
    // Multiplying by 7 turns semitones into fifths modulo 12: E Minor gives (4 - 9) * 7 = -35,
    // then -11, then 1, one fifth above A.
    const int fifths = (((minorRoot - 9) * 7) % 12 + 12) % 12;
    // Taking 1 off before the wrap and adding it after keeps the number in 1 to 12: five fifths
    // from 8 give 12 % 12 + 1 = 1, not 13.
    return (fifths + aMinorAt - 1) % 12 + 1;
}

QString sharpName(MusicalKey key) { return spelled(kSharpNotes, key); }
QString flatName(MusicalKey key) { return spelled(kFlatNotes, key); }
QString camelotName(MusicalKey key) {
    return QString::number(wheelNumber(key, 8)) + (key.mode == KeyMode::Minor ? QLatin1Char('A') : QLatin1Char('B'));
}
QString openKeyName(MusicalKey key) {
    return QString::number(wheelNumber(key, 1)) + (key.mode == KeyMode::Minor ? QLatin1Char('m') : QLatin1Char('d'));
}

const std::array<KeyNotationRow, 4> kNotations = {{
    {KeyNotation::Sharp, "sharp", sharpName, true},
    {KeyNotation::Flat, "flat", flatName, true},
    {KeyNotation::Camelot, "camelot", camelotName, false},
    {KeyNotation::OpenKey, "open-key", openKeyName, false},
}};

}  // namespace

const std::array<KeyNotationRow, 4>& keyNotations() { return kNotations; }

const KeyNotationRow& notationRow(KeyNotation notation) {
    // The search result is dereferenced unchecked, so every KeyNotation needs its row in
    // kNotations.
    return *std::find_if(kNotations.begin(), kNotations.end(),
                         [notation](const KeyNotationRow& row) { return row.notation == notation; });
}

std::optional<KeyNotation> notationFromId(QStringView id) {
    for (const KeyNotationRow& row : kNotations)
        if (id == QLatin1String(row.id)) return row.notation;
    return std::nullopt;
}

QString keyName(MusicalKey key, KeyNotation notation) { return notationRow(notation).name(key); }

std::optional<MusicalKey> parseKey(QStringView text, std::initializer_list<KeyNotation> accepted) {
    // The longest names, such as "C# Major", have 8 characters, so longer text is rejected before
    // any name is built.
    if (text.isEmpty() || text.size() > 8) return std::nullopt;
    for (KeyNotation notation : accepted) {
        const KeyNotationRow& row = notationRow(notation);
        const Qt::CaseSensitivity cs = row.caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
        for (int i = 0; i < kKeyCount; ++i) {
            const MusicalKey key = MusicalKey::at(i);
            // The order of `accepted` cannot change the result: a name shared by sharp and flat,
            // such as "C Major", is the same key in both, and the wheel suffixes differ in any
            // case.
            if (text.compare(row.name(key), cs) == 0) return key;
        }
    }
    return std::nullopt;
}

}  // namespace korvani
