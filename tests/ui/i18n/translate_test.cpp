// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "print_qstring.h"

#include "ui/i18n/language.h"
#include "ui/i18n/translate.h"
#include "ui/i18n/translation_table.h"

#include <gtest/gtest.h>

#include <QSet>

#include <vector>

namespace korvani {
namespace {

// Checks that translateText turns German interface texts into English ones and leaves alone
// whatever its rules do not know. The rows go from whole table texts over patterns with
// placeholders to texts composed of several parts, so a change to one rule can show up in the rows
// of another. Most tests pass pairs of German input and expected English to expectEnglish, which
// calls translateText through english(). Two others walk translationTable() itself, so a new table
// row is tested without a new case here.
struct Case {
    QString german;
    QString english;
};

// The target language goes in as an argument, so these tests set up no InterfaceLanguageScope and
// leave the interface's language as it was.
QString english(const QString& text) { return translateText(text, QString(kEnglish)); }

// EXPECT_EQ goes on after a mismatch, so one run reports every broken row. The German input is
// printed because all rows fail at the same source line.
void expectEnglish(const std::vector<Case>& cases) {
    for (const Case& c : cases) EXPECT_EQ(english(c.german), c.english) << c.german.toStdString();
}

// Two sentences that the table holds as one text, which makes this the probe for the sentence
// rule: looked up sentence by sentence, neither half would give the expected English. The tests
// use it alone, followed by kTempoVaries, and in front of unknown sentences.
const QString kNoStableStart = QStringLiteral(
    "Kein stabiler Anfang oberhalb der Stille-Schwelle erkannt. Stille-Schwelle anpassen und Sample 0 neu analysieren.");
const QString kNoStableStartEnglish = QStringLiteral(
    "No stable start was detected above the silence threshold. Adjust the silence threshold and reanalyze Sample 0.");
const QString kTempoVaries =
    QStringLiteral("Tempo variiert über den Track — ein festes DAW-Grid könnte nicht überall passen.");
const QString kTempoVariesEnglish = QStringLiteral("Tempo varies across the track — a fixed DAW grid may not fit everywhere.");

// White space around a text is kept exactly: "\n\tTrack hinzufügen  " comes back with the same
// newline, tab and two blanks around "Add track". An empty or blank text passes through unchanged.
// After a known prefix the rest is translated only where it is known, so "Datenträger voll" stays
// German behind "Export failed: ". Names, numbers and texts that are English already must come
// back character for character.
TEST(TranslateText, EdgeCasesOfTheEnglishInterface) {
    expectEnglish({
        {" Track hinzufügen ", " Add track "},
        {"\n\tTrack hinzufügen  ", "\n\tAdd track  "},
        {"Audio wird eingelesen …", "Loading audio …"},
        {"Abschnitt 3/8 analysieren …", "Analyzing section 3/8 …"},
        {"BPM bestätigt · Tonart nicht eindeutig", "BPM confirmed · Key is ambiguous"},
        {kNoStableStart + " " + kTempoVaries, kNoStableStartEnglish + " " + kTempoVariesEnglish},
        {"Intro.wav: Maximal 20 Minuten pro Track.", "Intro.wav: Maximum 20 minutes per track."},
        {"Export fehlgeschlagen: Die WAV ist zu groß.", "Export failed: The WAV is too large."},
        {"Export fehlgeschlagen: Datenträger voll", "Export failed: Datenträger voll"},
        {"Export fehlgeschlagen: No space left on device", "Export failed: No space left on device"},
        {"8 Bars · 32 Beats · ✓ Perfect Loop", "8 Bars · 32 Beats · ✓ Perfect Loop"},
        {"WAV exportieren für Logic Pro · WAV für Smart Tempo · kein Apple-Loop-Container",
         "Export WAV for Logic Pro · WAV for Smart Tempo · no Apple Loop container"},
        {"Intro_A-Minor_120BPM.wav", "Intro_A-Minor_120BPM.wav"},
        {"HEADROOM", "HEADROOM"},
        {"OFF", "OFF"},
        {"LOCAL PROCESSING", "LOCAL PROCESSING"},
        {"TRACKS", "TRACKS"},
        {"", ""},
        {"   ", "   "},
        {"128.25", "128.25"},
        // The headroom status is known with the typographic minus only; with the hyphen-minus
        // it stays German.
        {"Peak max. −6 dBFS · nur Absenkung", "Peak max. −6 dBFS · attenuation only"},
        {"Peak max. -6 dBFS · nur Absenkung", "Peak max. -6 dBFS · nur Absenkung"},
    });
}

// These rows pin the exact wording, because the English cannot be worked out from the German.
// "Manuell festgelegt" and "Manuell festlegen" both become "Set manually", so a translated text
// does not lead back to a single German one. English also drops the blank before the percent sign:
// "40 %" turns into "40%".
TEST(TranslateText, RowsWhoseEnglishIsNoWordForWordRendering) {
    expectEnglish({
        {"TONART / KEY", "KEY"},
        {"Nah", "Closest"},
        {"Harmonisch", "Harmonic"},
        {"Bitte wählen", "Choose"},
        {"Manuell festgelegt", "Set manually"},
        {"Manuell festlegen", "Set manually"},
        {"Analyse läuft", "Analyzing"},
        {"Analyse läuft …", "Analyzing …"},
        {"Sehr sicher ✓", "Very confident ✓"},
        {"Startpunkt & Grid", "Start point & Grid"},
        {"Audio", "Audio"},
        {"Klick", "Click"},
        {"Doppelklick setzt auf 40 %", "Double-click resets to 40%"},
        {"−60 dB · normal", "−60 dB · normal"},
        {"Diese Audiodatei ist beschädigt oder ihr Codec wird von deinem Browser nicht unterstützt. Bitte als "
         "PCM-WAV oder FLAC versuchen.",
         "This audio file is damaged or its codec is not supported. Try PCM WAV or FLAC."},
        {kNoStableStart, kNoStableStartEnglish},
        {"KVN verarbeitet deine Audiodateien vollständig lokal.", "KVN processes your audio files entirely on your device."},
        {"Über schließen", "Close About"},
        {"Export abgebrochen.", "Export canceled."},
    });
}

// With German as the target nothing may be touched, not even white space. The inputs are ones the
// English tests do change, taken from the table, the patterns and the composite rules, so a rule
// that runs before the language is looked at fails here.
TEST(TranslateText, GermanLeavesEveryTextAsItIs) {
    const QString texts[] = {"Track hinzufügen", " Track hinzufügen ", "Audio wird eingelesen …", "3 bereit",
                             "Export fehlgeschlagen: Die WAV ist zu groß.", "BPM bestätigt · Tonart nicht eindeutig",
                             kNoStableStart + " " + kTempoVaries, "Intro.wav: Maximal 20 Minuten pro Track."};
    for (const QString& text : texts) EXPECT_EQ(translateText(text, QString(kGerman)), text);
}

// A pattern carries its placeholder's text over as it stands: "3,75 Bars" keeps its decimal comma,
// and "1 Tracks" gets no singular. Whether the rest of a text is translated depends on the
// pattern. Behind "Wiedergabe nicht möglich: " a known message becomes English, while behind "WAV
// exportiert: " even "Bereit" stays, since a file name stands there. In "WAV exportieren für
// Bereit · Bereit" both happen at once: the name stays and the description becomes "Ready".
TEST(TranslateText, PatternsInTheirOrder) {
    expectEnglish({
        {"3 bereit", "3 ready"},
        {"Intro.wav entfernen", "Remove Intro.wav"},
        {"Sicherheit 72 %", "Confidence 72%"},
        {"Zweites Verfahren: 128.46 BPM", "Second method: 128.46 BPM"},
        // The fifth before the sixth, which would match too.
        {"Sample 0 automatisch · 12.34 ms entfernt", "Sample 0 automatic · 12.34 ms removed"},
        {"12.34 ms entfernt", "12.34 ms removed"},
        {"Abschnitt 2/4 analysieren", "Analyzing section 2/4"},
        {"1 Tracks als ZIP exportiert.", "1 tracks exported as ZIP."},
        {"Wiedergabe nicht möglich: Audiokanäle haben unterschiedliche Längen.",
         "Playback failed: Audio channels have different lengths."},
        {"Wiedergabe nicht möglich: device busy", "Playback failed: device busy"},
        {"Export fehlgeschlagen: Kein Exportpfad ausgewählt.", "Export failed: No export path selected."},
        {"WAV exportiert: Bereit", "WAV exported: Bereit"},  // a file name, even one that is a known text
        {"Bereit: maximal 250 MB pro Track.", "Bereit: maximum 250 MB per track."},
        {"4-Takt-Loop passt ab Sample 0 bei diesem BPM-Wert nicht in den Track.",
         "4-bar loop does not fit in the track from Sample 0 at this BPM."},
        {"3.75 Bars · 15 Beats · 4.2 ms zu kurz für 4 Bars", "3.75 bars · 15 beats · 4.2 ms too short for 4 bars"},
        {"16.5 Bars · 66 Beats · 37 ms zu lang für 16 Bars", "16.5 bars · 66 beats · 37 ms too long for 16 bars"},
        {"3,75 Bars · 15 Beats", "3,75 bars · 15 beats"},
        {"Session als ZIP exportieren für Ableton Live · BPM/Key im Dateinamen · Live ignoriert ACID-Tags",
         "Export session as ZIP for Ableton Live · BPM/key in filename · Live ignores ACID tags"},
        {"WAV exportieren für Cubase / Nuendo · ACID-WAV · Musical-Mode-kompatibel",
         "Export WAV for Cubase / Nuendo · ACID WAV · Musical Mode compatible"},
        // Label and description translated only where known; the name never.
        {"Etwas für Intro · Irgendwas", "Etwas for Intro · Irgendwas"},
        {"WAV exportieren für Bereit · Bereit", "Export WAV for Bereit · Ready"},
    });
}

// Near misses of the patterns above. Each text must also fall through every later rule, so an
// unchanged result shows that no other rule picks up a part of it. "Sicherheit 72 %" is
// translated, for example, but "Sicherheit 7.5 %" is not, because of the point.
TEST(TranslateText, PlaceholdersMatchOnlyTheirKindOfText) {
    const QString unchanged[] = {
        "x bereit",                  // <n>: digits only
        "Sicherheit 7.5 %",          // <n>
        "Abschnitt a/4 analysieren",  // <i>
        "-3 Bars · 15 Beats",         // <a>: no sign
        "3 Bars · 15 Beats · 4.2 ms zu kurz für 4.5 Bars",  // <n>
        "zwei\nZeilen entfernen",     // one line only
        " entfernen",                 // at least one character (after the white space is split off)
        "Etwas für  · Irgendwas",     // the name runs to the first " · " and must not be empty
    };
    for (const QString& text : unchanged) EXPECT_EQ(english(text), text) << text.toStdString();
}

// These rules take a text apart and put it together again, so what they do not know must survive
// in its place. Joined phrases are all or nothing: "Tonart nicht eindeutig BPM prüfen" is covered
// completely by two known phrases and is translated, while "Tonart nicht eindeutig und so" leaves
// a rest and stays German throughout. Sentences and " · " parts are more lenient and translate the
// known pieces between unknown ones. A prefix needs at least one character before ": ".
TEST(TranslateText, CompositeRules) {
    expectEnglish({
        // Progress suffix, around a text that another rule translates.
        {"BPM prüfen · Tonart prüfen …", "Check BPM · Check key …"},
        {"Unbekannt …", "Unbekannt …"},
        // Parts: every " · ", unknown parts as they are.
        {"BPM prüfen · 120 BPM · Tonart prüfen", "Check BPM · 120 BPM · Check key"},
        {"120 BPM · A Minor", "120 BPM · A Minor"},
        // Sentences: the longest known run from each sentence; the white space between becomes one blank.
        {kNoStableStart + " Irgendwas anderes. Maximal 20 Minuten pro Track.",
         kNoStableStartEnglish + " Irgendwas anderes. Maximum 20 minutes per track."},
        {"Die WAV ist zu groß.\n\nUngültiger Schnittpunkt.", "The WAV is too large. Invalid cut point."},
        {"Hallo! Die WAV ist zu groß.", "Hallo! The WAV is too large."},
        {"Wirklich? Ungültiger Schnittpunkt.", "Wirklich? Invalid cut point."},
        {"Eins. Zwei.", "Eins. Zwei."},
        // Prefix and message: split at the first ": ", the prefix kept.
        {"a: b: Die WAV ist zu groß.", "a: b: The WAV is too large."},
        {"Intro.wav: hallo", "Intro.wav: hallo"},
        {": Die WAV ist zu groß.", ": Die WAV ist zu groß."},
        // A file name with sentences of its own in front of a two-sentence message.
        {"Live. Take 2.wav: Analyse dauert zu lange. BPM und Tonart bitte manuell eingeben.",
         "Live. Take 2.wav: Analysis is taking too long. Enter BPM and key manually."},
        // Known phrases joined by blanks, as the note joins its warnings.
        {"Tonart nicht eindeutig BPM prüfen", "Key is ambiguous Check BPM"},
        {kNoStableStart + " Tonart nicht eindeutig BPM prüfen " + kTempoVaries,
         kNoStableStartEnglish + " Key is ambiguous Check BPM " + kTempoVariesEnglish},
        {"Tonart nicht eindeutig und so", "Tonart nicht eindeutig und so"},
        {"Metronom Klick Audio Bereit", "Metronom Klick Audio Bereit"},  // single words may be a name
    });
}

// Translating a text that is already English must change nothing. A table row breaks this when its
// English is also the German of another row with a different translation, or when a pattern or
// composite rule matches it.
TEST(TranslateText, EnglishComesBackUnchanged) {
    for (const TranslationEntry& entry : translationTable())
        EXPECT_EQ(english(entry.english), entry.english) << entry.german.toStdString();
    // Results of the patterns and composite rules. The loop above covers only single table texts,
    // so a rule that matches its own output would go unnoticed without these.
    const QString composed[] = {"Export failed: The WAV is too large.", "Intro.wav: maximum 250 MB per track.",
                                "Export WAV for Logic Pro · WAV for Smart Tempo · no Apple Loop container",
                                "Key is ambiguous Check BPM", "Analyzing section 2/4 …", "Remove Intro.wav"};
    for (const QString& text : composed) EXPECT_EQ(english(text), text);
}

// Rules for the table's data, checked row by row, so that a careless new row fails here with its
// German text in the message.
TEST(TranslationTable, EveryGermanTextOnce) {
    QSet<QString> seen;
    for (const TranslationEntry& entry : translationTable()) {
        EXPECT_FALSE(entry.german.trimmed().isEmpty());
        EXPECT_FALSE(entry.english.trimmed().isEmpty()) << entry.german.toStdString();
        // translateText splits the outer white space off before it looks a text up, so a row with
        // a blank at either end would never be found.
        EXPECT_EQ(entry.german, entry.german.trimmed()) << "matched against a trimmed text";
        // Two rows with the same German would leave it open which English is shown. The text is
        // inserted only after this check, so the message names the second occurrence.
        EXPECT_TRUE(!seen.contains(entry.german)) << "twice: " << entry.german.toStdString();
        seen.insert(entry.german);
    }
}

}  // namespace
}  // namespace korvani
