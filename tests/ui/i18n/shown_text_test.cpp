// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

// Shown texts: the program's own German in the interface's language, data as it is, and
// German texts with data in them, where no rule of the translation may reach the data.

#include "print_qstring.h"

#include "core/analysis/decision_texts.h"
#include "session/session_texts.h"
#include "ui/i18n/language.h"
#include "ui/i18n/shown_text.h"
#include "ui/model/model_texts.h"

#include <gtest/gtest.h>

namespace korvani {
namespace {

struct Case {
    const char* what;
    ShownText (*make)();
    QString german;
    QString english;
};

// File names that are German texts of the table, or that a rule would take apart.
const QString kMetronome = QStringLiteral("Metronom");
const QString kReady = QStringLiteral("Bereit.flac");
const QString kRemoveDrums = QStringLiteral("Drums entfernen.wav");

TEST(ShownText, OwnTextsFollowTheLanguageAndDataStaysAsItIs) {
    const Case cases[] = {
        {"own text", [] { return shown(texts::ready()); }, "Bereit", "Ready"},
        {"data that reads like a text of the table", [] { return userData(QStringLiteral("Bereit")); }, "Bereit",
         "Bereit"},
        {"data that a pattern would take", [] { return userData(QStringLiteral("Drums entfernen")); },
         "Drums entfernen", "Drums entfernen"},
        {"remove button of a file whose name ends like the pattern",
         [] { return shownWith(texts::removeFile, userData(kRemoveDrums)); }, "Drums entfernen.wav entfernen",
         "Remove Drums entfernen.wav"},
        {"remove button of a file named like a text", [] { return shownWith(texts::removeFile, userData(kMetronome)); },
         "Metronom entfernen", "Remove Metronom"},
        {"failure notice of a file named like a text",
         [] { return shownWith(texts::trackFailure, userData(kReady), shown(texts::tooLong())); },
         "Bereit.flac: Maximal 20 Minuten pro Track.", "Bereit.flac: Maximum 20 minutes per track."},
        {"a system's words after our own", [] { return shownWith(texts::exportFailed, userData(QStringLiteral("Bereit"))); },
         "Export fehlgeschlagen: Bereit", "Export failed: Bereit"},
        {"our own words after our own", [] { return shownWith(texts::exportFailed, shown(texts::ready())); },
         "Export fehlgeschlagen: Bereit", "Export failed: Ready"},
        {"data with the separators the rules split at",
         [] { return shownWith(texts::exportFailed, userData(QStringLiteral("Bereit · Metronom. Analyse läuft …"))); },
         "Export fehlgeschlagen: Bereit · Metronom. Analyse läuft …",
         "Export failed: Bereit · Metronom. Analyse läuft …"},
        {"data holding the characters that mark the parts",
         [] { return shownWith(texts::wavExportedAs, userData(QString(QChar(0xE000)) + QChar(0xE001))); },
         QStringLiteral("WAV exportiert: ") + QChar(0xE000) + QChar(0xE001),
         QStringLiteral("WAV exported: ") + QChar(0xE000) + QChar(0xE001)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            const InterfaceLanguageScope german(kGerman);
            EXPECT_EQ(c.make().text(), c.german);
        }
        const InterfaceLanguageScope english(kEnglish);
        EXPECT_EQ(c.make().text(), c.english);
    }
}

TEST(ShownText, FailuresAreShownByTheirKind) {
    const InterfaceLanguageScope english(kEnglish);
    EXPECT_EQ(shownFailure(Error{texts::tooLong()}).text(), "Maximum 20 minutes per track.");
    EXPECT_EQ(shownFailure(Error{texts::tooLong(), FailureKind::Verbatim}).text(), texts::tooLong());
    EXPECT_EQ(shownFailure(Error{QStringLiteral("Bereit"), FailureKind::Verbatim}).text(), "Bereit");
}

TEST(ShownText, TheLanguageIsTheRunsUntilSetAgain) {
    EXPECT_EQ(interfaceLanguage(), QString(kGerman));  // before the start decides
    {
        const InterfaceLanguageScope english(kEnglish);
        EXPECT_EQ(interfaceLanguage(), QString(kEnglish));
        // The same text made again is the same text: what a refresh remembers is right.
        EXPECT_EQ(shown(texts::analyzing()).text(), "Analyzing");
        EXPECT_EQ(shown(texts::analyzing()).text(), "Analyzing");
        const std::uint64_t before = shownTextsMade();
        (void)shown(texts::ready());
        (void)shownWith(texts::removeFile, userData(kMetronome));
        (void)userData(kReady);  // data is not made, only carried
        EXPECT_EQ(shownTextsMade() - before, 2u);
    }
    EXPECT_EQ(interfaceLanguage(), QString(kGerman));
}

}  // namespace
}  // namespace korvani
