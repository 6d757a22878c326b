// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "core/audio/audio_extension.h"
#include "core/audio/export_name.h"

#include <gtest/gtest.h>

namespace korvani {
namespace {

TEST(AudioExtension, AcceptsTheListedExtensionsInAnyCase) {
    struct Case { const char* name; bool accepted; };
    const Case cases[] = {
        {"track.MP3", true}, {"a.wav", true},   {"a.Wave", true}, {"a.flac", true},
        {"a.ogg", true},     {"a.OGA", true},   {"a.opus", true}, {"a.m4a", true},
        {"a.aac", true},     {"track.aiff", false}, {"mp3", false}, {"a.wav ", false},
        {"a.mp3.txt", false}, {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(hasAudioExtension(QString::fromUtf8(c.name)), c.accepted) << c.name;
}

// Only the last extension goes, once: "x.wav.wav" keeps its inner ".wav". An unlisted one such as
// ".aiff" counts as part of the name. The result may be empty (".mp3") or end in a space ("Demo.
// "), so a caller building a file name has to deal with both, as exportName does below.
TEST(AudioBasename, StripsOneAudioExtensionOnly) {
    struct Case { const char* name; const char* base; };
    const Case cases[] = {
        {"Song.Mp3", "Song"},     {"loop.aiff", "loop.aiff"}, {"x.wav.wav", "x.wav"},
        {"Demo. .WAV", "Demo. "}, {"take.wave", "take"},      {".mp3", ""},
        {"noext", "noext"},       {"a.opus", "a"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(audioBasename(QString::fromUtf8(c.name)), QString::fromUtf8(c.base)) << c.name;
}

// Characters a file name cannot hold, control characters included, turn into one underscore each,
// and trailing dots and spaces are dropped. "....mp3" loses its extension, then its three
// remaining dots, and the empty base becomes "Track". The tempo has at most two decimals and no
// trailing zeros: 128.456 gives 128.46, and 120.125 goes up to 120.13.
TEST(ExportName, BuildsNamesFromBaseKeyAndTempo) {
    struct Case { const char* source; const char* key; double bpm; const char* expected; };
    const Case cases[] = {
        {"Intro: Take 1?.mp3", "C# Major", 127.5, "Intro_ Take 1__Csharp-Major_127.5BPM.wav"},
        {"Demo. .WAV", "A Minor", 120, "Demo_A-Minor_120BPM.wav"},
        {"....mp3", "D Major", 99.995, "Track_D-Major_100BPM.wav"},
        {"", "F# Minor", 128.456, "Track_Fsharp-Minor_128.46BPM.wav"},
        {"a<b>c\"d/e\\f|g*h.flac", "A Major", 120.125, "a_b_c_d_e_f_g_h_A-Major_120.13BPM.wav"},
        {"tab\there\x01.wav", "E Minor", 90, "tab_here__E-Minor_90BPM.wav"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(exportName(QString::fromUtf8(c.source), QString::fromUtf8(c.key), c.bpm),
                  QString::fromUtf8(c.expected))
            << c.source;
    }
}

TEST(ExportName, CutsTheBaseAt130UnitsAfterTrimming) {
    const QString suffix = QStringLiteral("_C-Major_120BPM.wav");
    // The cut may leave a trailing space: trimming happens before it.
    const QString spaced = QString(129, QLatin1Char('a')) + QStringLiteral(" bbb.mp3");
    // The base is 133 units and ends in "b", so there is nothing to trim. The cut then keeps 129
    // letters and the space, 130 units, and that space stays before the suffix.
    EXPECT_EQ(exportName(spaced, QStringLiteral("C Major"), 120),
              QString(129, QLatin1Char('a')) + QLatin1Char(' ') + suffix);

    const QString longName = QString(200, QLatin1Char('x')) + QStringLiteral(".wav");
    EXPECT_EQ(exportName(longName, QStringLiteral("C Major"), 120), QString(130, QLatin1Char('x')) + suffix);

    // A cut through a surrogate pair drops the lone half rather than keep unencodable text.
    const QString emoji = QString(129, QLatin1Char('a')) + QString::fromUtf8("\xF0\x9F\x98\x80") +
                          QStringLiteral("b.wav");
    const QString name = exportName(emoji, QStringLiteral("C Major"), 120);
    // Unit 130 is the first half of the emoji. Dropping it leaves 129 units, one fewer than the
    // limit.
    EXPECT_EQ(name, QString(129, QLatin1Char('a')) + suffix);
    // A lone surrogate would come back from UTF-8 as U+FFFD, so an unchanged round trip shows that
    // none is left.
    EXPECT_EQ(QString::fromUtf8(name.toUtf8()), name);
}

// Two limits apply to the base, 130 UTF-16 units and the bytes left beside the suffix, and the
// tighter one decides. ASCII meets the unit limit first; text of two or more bytes per character
// can meet the byte limit first.
TEST(ExportName, FitsADiskNameOf255BytesWithoutSplittingACharacter) {
    const QString ae = QString::fromUtf8("\xC3\xA4");          // two bytes in UTF-8
    const QString euro = QString::fromUtf8("\xE2\x82\xAC");   // three
    const QString grin = QString::fromUtf8("\xF0\x9F\x98\x80");  // four, two UTF-16 units
    const QString suffix = QStringLiteral("_C-Major_120BPM.wav");  // 19 bytes: the base gets 236
    struct Case {
        QString source;
        QString base;  // the expected base of the name
    };
    // The byte budget is not always used up: 78 euro signs take 234 of the 236 bytes, because a
    // 79th would make 237. In the same way "a" and 58 emoji take 233, and a 59th would make 237.
    const Case cases[] = {
        {ae.repeated(120) + ".wav", ae.repeated(118)},            // 240 bytes cut to 236
        {grin.repeated(60) + ".flac", grin.repeated(59)},        // 240 bytes; 130 units keep 65
        {euro.repeated(100) + ".wav", euro.repeated(78)},        // 130 units would give 390 bytes
        {"a" + grin.repeated(70) + ".wav", "a" + grin.repeated(58)},  // 4-byte steps from an odd start
        {QString(130, 'x') + ".wav", QString(130, 'x')},          // ASCII stays at 130 units
        {ae.repeated(60) + ".wav", ae.repeated(60)},              // 120 bytes: untouched
    };
    for (const Case& c : cases) {
        const QString name = exportName(c.source, QStringLiteral("C Major"), 120);
        EXPECT_EQ(name, c.base + suffix) << c.source.toStdString();
        EXPECT_LE(name.toUtf8().size(), kMaxFileNameBytes);
        EXPECT_EQ(QString::fromUtf8(name.toUtf8()), name);  // whole characters only
    }
    // The longest key and tempo still leave room.
    const QString longest = exportName(ae.repeated(200) + ".wav", QStringLiteral("F# Minor"), 399.99);
    // This suffix takes 27 bytes, which leaves 228 for the base, or 114 two-byte characters.
    EXPECT_LE(longest.toUtf8().size(), kMaxFileNameBytes);
    // Only the base may give way to the limit; key, tempo and extension have to survive whole.
    EXPECT_TRUE(longest.endsWith("_Fsharp-Minor_399.99BPM.wav"));
}

// The limit is a byte count, but the cut falls between characters: "a" plus a four-byte emoji
// needs 5 bytes, so with 4 only "a" remains. Unlike exportName, this function keeps a lone
// surrogate if its three bytes fit.
TEST(FitUtf8, KeepsWholeCharactersUpToTheByteCount) {
    const QString grin = QString::fromUtf8("\xF0\x9F\x98\x80");
    struct Case { QString text; qsizetype bytes; QString kept; };
    const Case cases[] = {
        {"abc", 3, "abc"}, {"abc", 2, "ab"}, {"abc", 0, ""},
        {"a" + grin, 4, "a"}, {"a" + grin, 5, "a" + grin},
        {QString(QChar(0xD83D)) + "b", 3, QString(QChar(0xD83D))},  // a lone half is U+FFFD, three bytes
    };
    for (const Case& c : cases) EXPECT_EQ(fitUtf8(c.text, c.bytes), c.kept) << c.text.toStdString() << " " << c.bytes;
}

}  // namespace
}  // namespace korvani
