// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "session/preferences.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace korvani {
namespace {

// Each step writes through one store and reads through a second one on the same file, so the value
// has to come back from disk rather than from the first object's memory.
TEST(KeyNotationStore, EveryNotationSurvivesARestartAndTheSpellingStaysReadableToOlderBuilds) {
    QTemporaryDir home;
    const QString ini = home.filePath("preferences.ini");
    struct Step {
        KeyNotation chosen;
        const char* spellingAfter;  // what a build that knows only the spellings reads
    };
    // The order matters because all steps share one file: Camelot and OpenKey have no flat or
    // sharp spelling of their own, so each must leave the one stored by the step before it.
    for (const Step step : {Step{KeyNotation::Flat, "flat"}, {KeyNotation::Camelot, "flat"},
                            {KeyNotation::Sharp, "sharp"}, {KeyNotation::OpenKey, "sharp"}}) {
        {
            // The inner block destroys this store before the next one opens the file.
            SettingsPreferences store(ini);
            writeKeyNotation(store, step.chosen);
        }
        SettingsPreferences store(ini);  // the next run
        EXPECT_EQ(readKeyNotation(store), step.chosen) << notationRow(step.chosen).id;
        EXPECT_EQ(store.read(kKeySpellingKey), QString::fromLatin1(step.spellingAfter)) << notationRow(step.chosen).id;
    }
}

TEST(KeyNotationStore, OlderStoresAndUnknownValues) {
    struct Case {
        std::optional<QString> notation;
        std::optional<QString> spelling;
        KeyNotation read;
    };
    // A known notation wins over the spelling, so "flat" with "sharp" reads Flat. Otherwise an
    // exact, case-sensitive spelling decides, and Sharp is the fallback, which is why "Flat" reads
    // Sharp.
    const Case cases[] = {
        {std::nullopt, QStringLiteral("flat"), KeyNotation::Flat},  // written by an older build
        {std::nullopt, QStringLiteral("sharp"), KeyNotation::Sharp},
        {std::nullopt, std::nullopt, KeyNotation::Sharp},
        {std::nullopt, QStringLiteral("Flat"), KeyNotation::Sharp},
        {QStringLiteral("camelot"), QStringLiteral("flat"), KeyNotation::Camelot},
        {QStringLiteral("open-key"), std::nullopt, KeyNotation::OpenKey},
        {QStringLiteral("flat"), QStringLiteral("sharp"), KeyNotation::Flat},
        // A newer build's notation this one does not know: the spelling still holds.
        {QStringLiteral("solfege"), QStringLiteral("flat"), KeyNotation::Flat},
        {QString(), QStringLiteral("flat"), KeyNotation::Flat},
    };
    for (const Case& c : cases) {
        MemoryPreferences store;
        // A nullopt leaves its key unwritten, which is a different case from storing an empty
        // value.
        if (c.notation) store.write(kKeyNotationKey, *c.notation);
        if (c.spelling) store.write(kKeySpellingKey, *c.spelling);
        EXPECT_EQ(readKeyNotation(store), c.read) << c.notation.value_or("-").toStdString() << " / "
                                                  << c.spelling.value_or("-").toStdString();
    }
}

}  // namespace
}  // namespace korvani
