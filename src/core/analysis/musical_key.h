// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>

namespace korvani {

enum class KeyMode : std::uint8_t { Major, Minor };

// A key as the program reasons about it: a pitch class (0 = C ... 11 = B) and a mode. Its
// text is made only by keyName, so every notation is one row of keyNotations().
struct MusicalKey {
    int pitchClass = 0;
    KeyMode mode = KeyMode::Major;

    // List order: C Major, C Minor, C# Major, ... B Minor (index 0 to 23).
    int index() const { return pitchClass * 2 + (mode == KeyMode::Minor ? 1 : 0); }
    static MusicalKey at(int index) { return {index / 2, index % 2 ? KeyMode::Minor : KeyMode::Major}; }
    // The same mode `semitones` higher (negative: lower), wrapped into 0 to 11.
    MusicalKey transposed(int semitones) const { return {((pitchClass + semitones) % 12 + 12) % 12, mode}; }

    friend bool operator==(const MusicalKey&, const MusicalKey&) = default;
};

inline constexpr int kKeyCount = 24;

// How a key is written. Sharp is the canonical form: tracks, results, exports and file names
// hold it; the others exist only on screen.
enum class KeyNotation : std::uint8_t { Sharp, Flat, Camelot, OpenKey };

struct KeyNotationRow {
    KeyNotation notation;
    const char* id;  // the stored preference value: "sharp", "flat", "camelot", "open-key"
    QString (*name)(MusicalKey key);
    bool caseSensitive;  // "8a" is read as 8A; "a minor" is no key name
};

// Every notation, in the order the key card offers them.
const std::array<KeyNotationRow, 4>& keyNotations();
const KeyNotationRow& notationRow(KeyNotation notation);
std::optional<KeyNotation> notationFromId(QStringView id);

// "C# Minor", "Db Minor", "12A", "5m".
QString keyName(MusicalKey key, KeyNotation notation = KeyNotation::Sharp);

// The one parse of key text: exactly one of the 24 names of one of the accepted notations
// (no extra blanks, names in their own case). The flat notation spells only Db, Eb, Gb, Ab
// and Bb; other flats ("Cb Major") are no key.
inline constexpr std::initializer_list<KeyNotation> kKeyNameNotations = {KeyNotation::Sharp, KeyNotation::Flat};
inline constexpr std::initializer_list<KeyNotation> kAllKeyNotations = {KeyNotation::Sharp, KeyNotation::Flat,
                                                                        KeyNotation::Camelot, KeyNotation::OpenKey};
std::optional<MusicalKey> parseKey(QStringView text,
                                   std::initializer_list<KeyNotation> accepted = kKeyNameNotations);

}  // namespace korvani
