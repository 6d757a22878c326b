// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "core/analysis/musical_key.h"

#include <gtest/gtest.h>

#include <set>

namespace korvani {
namespace {

// The 24 keys in list order, written out by hand in every notation (Camelot: 8A = A Minor,
// 8B = C Major; Open Key: 1m = A Minor, 1d = C Major).
struct Row {
    // The position of a row is the index of its key: twice the semitone above C, plus 1 for minor.
    // A Minor is 2 * 9 + 1 = 19.
    const char* sharp;
    // Differs from the sharp name only for the five pitches that carry an accidental.
    const char* flat;
    // A key and its relative share the number, and the letter tells minor (A) from major (B). A
    // fifth up adds one, so C Major is 8B and G Major 9B, with 12 followed by 1.
    const char* camelot;
    // The same wheel, numbered five steps further: 8B becomes 8 + 5 = 13, which wraps to 1d.
    const char* openKey;
};
// The rows must stay in index order, since the test below looks them up by position. A missing row
// would still compile and leave null names at the end.
constexpr Row kKeys[kKeyCount] = {
    {"C Major", "C Major", "8B", "1d"},    {"C Minor", "C Minor", "5A", "10m"},
    {"C# Major", "Db Major", "3B", "8d"},  {"C# Minor", "Db Minor", "12A", "5m"},
    {"D Major", "D Major", "10B", "3d"},   {"D Minor", "D Minor", "7A", "12m"},
    {"D# Major", "Eb Major", "5B", "10d"}, {"D# Minor", "Eb Minor", "2A", "7m"},
    {"E Major", "E Major", "12B", "5d"},   {"E Minor", "E Minor", "9A", "2m"},
    {"F Major", "F Major", "7B", "12d"},   {"F Minor", "F Minor", "4A", "9m"},
    {"F# Major", "Gb Major", "2B", "7d"},  {"F# Minor", "Gb Minor", "11A", "4m"},
    {"G Major", "G Major", "9B", "2d"},    {"G Minor", "G Minor", "6A", "11m"},
    {"G# Major", "Ab Major", "4B", "9d"},  {"G# Minor", "Ab Minor", "1A", "6m"},
    {"A Major", "A Major", "11B", "4d"},   {"A Minor", "A Minor", "8A", "1m"},
    {"A# Major", "Bb Major", "6B", "11d"}, {"A# Minor", "Bb Minor", "3A", "8m"},
    {"B Major", "B Major", "1B", "6d"},    {"B Minor", "B Minor", "10A", "3m"},
};

TEST(MusicalKey, EveryKeyInEveryNotationBothWays) {
    for (int i = 0; i < kKeyCount; ++i) {
        const MusicalKey key = MusicalKey::at(i);
        EXPECT_EQ(key.index(), i);
        const std::pair<KeyNotation, const char*> names[] = {{KeyNotation::Sharp, kKeys[i].sharp},
                                                             {KeyNotation::Flat, kKeys[i].flat},
                                                             {KeyNotation::Camelot, kKeys[i].camelot},
                                                             {KeyNotation::OpenKey, kKeys[i].openKey}};
        for (const auto& [notation, name] : names) {
            EXPECT_EQ(keyName(key, notation), QString::fromLatin1(name)) << i;
            // Accepting all notations at once also shows that no name is taken for a different key
            // in another notation. The next check allows only the notation that wrote the name.
            EXPECT_EQ(parseKey(QString::fromLatin1(name), kAllKeyNotations), key) << name;
            EXPECT_EQ(parseKey(QString::fromLatin1(name), {notation}), key) << name;
        }
    }
}

TEST(MusicalKey, ParseAcceptsOnlyWhatItIsAskedFor) {
    struct Case {
        const char* text;
        std::initializer_list<KeyNotation> accepted;
        // None means that the text must be rejected.
        std::optional<int> index;
    };
    // Expected numbers are list positions: Bb Minor is 2 * 10 + 1 = 21 and 12B, E Major, is 2 * 4
    // = 8. The rejected texts lie close to valid ones, with a leading zero, a stray space, a
    // number outside 1 to 12 or a wrong letter, so a more lenient parser would fail here.
    const Case cases[] = {
        {"Bb Minor", kKeyNameNotations, 21},  // flats are key names
        {"8a", kAllKeyNotations, 19},         // codes in either case
        {"1M", kAllKeyNotations, 19},
        {"12b", {KeyNotation::Camelot}, 8},
        {"8A", kKeyNameNotations, std::nullopt},  // the analysis never reads wheel codes
        {"Db Major", {KeyNotation::Sharp}, std::nullopt},
        {"C# Major", {KeyNotation::Flat}, std::nullopt},
        {"a minor", kAllKeyNotations, std::nullopt},
        {"Cb Major", kAllKeyNotations, std::nullopt},
        {"E# Minor", kAllKeyNotations, std::nullopt},
        {"13A", kAllKeyNotations, std::nullopt},
        {"0B", kAllKeyNotations, std::nullopt},
        {"08A", kAllKeyNotations, std::nullopt},
        {"8 A", kAllKeyNotations, std::nullopt},
        {"8C", kAllKeyNotations, std::nullopt},
        {" 8A", kAllKeyNotations, std::nullopt},
        {"A Minor ", kAllKeyNotations, std::nullopt},
        {"", kAllKeyNotations, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto parsed = parseKey(QString::fromLatin1(c.text), c.accepted);
        EXPECT_EQ(parsed.has_value(), c.index.has_value()) << c.text;
        // EXPECT does not stop the test, so both values must be checked before they are
        // dereferenced; a mismatch has already been reported above.
        if (parsed && c.index) {
            EXPECT_EQ(parsed->index(), *c.index) << c.text;
        }
    }
}

TEST(MusicalKey, NotationTableIdsAreUniqueAndRoundTrip) {
    std::set<std::string> ids;
    for (const KeyNotationRow& row : keyNotations()) {
        // insert() returns false in second when the id is already in the set, which reveals two
        // rows with the same id.
        EXPECT_TRUE(ids.insert(row.id).second) << row.id;
        EXPECT_EQ(notationFromId(QString::fromLatin1(row.id)), row.notation);
        std::set<QString> names;  // a notation that wrote two keys alike could not be read back
        for (int i = 0; i < kKeyCount; ++i) names.insert(keyName(MusicalKey::at(i), row.notation));
        EXPECT_EQ(names.size(), static_cast<std::size_t>(kKeyCount)) << row.id;
    }
    EXPECT_EQ(notationFromId(u"sharp"), KeyNotation::Sharp);
    EXPECT_EQ(notationFromId(u"flat"), KeyNotation::Flat);
    EXPECT_FALSE(notationFromId(u"Camelot").has_value());
    // An unknown or empty id gives none instead of a default notation, so the caller has to choose
    // the fallback.
    EXPECT_FALSE(notationFromId(u"").has_value());
}

}  // namespace
}  // namespace korvani
