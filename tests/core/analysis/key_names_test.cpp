// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "core/analysis/analysis_result.h"
#include "core/analysis/key_names.h"

#include <gtest/gtest.h>

namespace korvani {
namespace {

// Checks the text side of key names: which spellings are accepted, how flats and sharps are
// exchanged, and which keys are suggested next to a given one. Names are stored with sharps, and
// flats appear only for display, so the expected lists hold sharps even where the input has flats.
// canonicalKey answers anything it does not accept with an empty string, while normalizeKey passes
// such text on.
TEST(CanonicalKey, AcceptsOnlyCanonicalNamesAndTheFiveFlats) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"A Minor", "A Minor"}, {"F# Major", "F# Major"}, {"Bb Minor", "A# Minor"}, {"Db Major", "C# Major"},
        {"Gb Major", "F# Major"}, {"Bb minor", ""},       {"Cb Major", ""},         {"A Minor ", ""},
        {"A  Minor", ""},        {"H Major", ""},         {"a Minor", ""},          {"A#", ""},
        {"E# Major", ""},        {"", ""},                {"Db", ""},               {"C Major Minor", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(canonicalKey(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(KeyNotation, NormalizeSpellAndDisplay) {
    EXPECT_EQ(normalizeKey("Eb Minor"), "D# Minor");
    EXPECT_EQ(normalizeKey("Bb minor"), "A# minor") << "normalizing rejects nothing";
    EXPECT_EQ(normalizeKey("Bbm"), "Bbm");
    // Spelling changes only the name, not the key. B Major has no accidental and reads the same in
    // both notations.
    EXPECT_EQ(spellKey("C# Minor", KeyNotation::Flat), "Db Minor");
    EXPECT_EQ(spellKey("C# Minor", KeyNotation::Sharp), "C# Minor");
    EXPECT_EQ(spellKey("B Major", KeyNotation::Flat), "B Major");
    EXPECT_EQ(displayKey("Db Major", KeyNotation::Sharp), "C# Major");
    EXPECT_EQ(displayKey("A# Major", KeyNotation::Flat), "Bb Major");
    EXPECT_EQ(displayKey("", KeyNotation::Flat), "");
    EXPECT_EQ(allKeyNames().size(), 24);
    // Major and minor alternate within each semitone, so the third name is already C# Major.
    EXPECT_EQ(allKeyNames().mid(0, 3), (QStringList{"C Major", "C Minor", "C# Major"}));
}

TEST(HarmonicKeys, RelativeAndBothFifths) {
    // The order is fixed: the relative key, then the fifth above, then the fifth below. F# Major
    // gives D# Minor, C# Major and B Major.
    const QStringList fSharp = harmonicKeys("F# Major");
    EXPECT_EQ(fSharp, (QStringList{"D# Minor", "C# Major", "B Major"}));
    QStringList shown;
    for (const QString& key : fSharp) shown << displayKey(key, KeyNotation::Flat);
    EXPECT_EQ(shown, (QStringList{"Eb Minor", "Db Major", "B Major"}));
    EXPECT_EQ(harmonicKeys("A Minor"), (QStringList{"C Major", "E Minor", "D Minor"}));
    EXPECT_EQ(harmonicKeys("C Major"), (QStringList{"A Minor", "G Major", "F Major"}));
    EXPECT_EQ(harmonicKeys("Bb Minor"), (QStringList{"C# Major", "F Minor", "D# Minor"}));
    for (const char* invalid : {"", "H Major", "A minor", "A"}) EXPECT_TRUE(harmonicKeys(invalid).isEmpty()) << invalid;
}

TEST(NextKeys, DetectedKeyComesFirstAfterManualChange) {
    AnalysisResult result;
    result.key = "E Minor";
    result.essentiaKey = "E Minor";
    result.alternatives = {"G Major", "B Minor"};
    // The key now in use is left out and the detected one leads. With G Major chosen, E Minor
    // comes first and B Minor remains of the alternatives.
    EXPECT_EQ(nextKeys(result, "G Major"), (QStringList{"E Minor", "B Minor"}));
    EXPECT_EQ(nextKeys(result, "E Minor"), (QStringList{"G Major", "B Minor"}));

    AnalysisResult flats;
    flats.essentiaKey = "Db Major";
    flats.alternatives = {"C# Major", "", "Eb Minor", "F Major"};
    // Db Major becomes C# Major, which makes the first alternative a duplicate. The empty name is
    // dropped, Eb Minor turns into D# Minor, and F Major is missing because it is the current key.
    EXPECT_EQ(nextKeys(flats, "F Major"), (QStringList{"C# Major", "D# Minor"}));
}

}  // namespace
}  // namespace korvani
