// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "core/audio/audio_extension.h"
#include "core/audio/export_name.h"

#include <gtest/gtest.h>

namespace korvani {
namespace {

// The name has to end in a dot and a listed extension. A bare "mp3" has no dot, a trailing space
// spoils the match, and in "a.mp3.txt" only the last extension counts.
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

// An extension that is not listed stays part of the name, as in "loop.aiff". The base is not
// trimmed here: "Demo. " keeps its dot and space, and ".mp3" leaves an empty base.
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

TEST(ExportName, BuildsNamesFromBaseKeyAndTempo) {
    struct Case { const char* source; const char* key; double bpm; const char* expected; };
    // Trailing dots and spaces are trimmed from the base, and an empty base becomes "Track":
    // "....mp3" gives "...", then nothing, then "Track". Each forbidden or control character turns
    // into one underscore, so "1?" followed by the separator gives two. The tempo keeps at most
    // two decimals without trailing zeros, and 120.125 goes up to 120.13.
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
    // After the extension is removed, the base is 129 letters, a space and "bbb". It ends in a
    // letter, so trimming changes nothing, and the cut at 130 then keeps the space as its last
    // unit.
    EXPECT_EQ(exportName(spaced, QStringLiteral("C Major"), 120),
              QString(129, QLatin1Char('a')) + QLatin1Char(' ') + suffix);

    const QString longName = QString(200, QLatin1Char('x')) + QStringLiteral(".wav");
    EXPECT_EQ(exportName(longName, QStringLiteral("C Major"), 120), QString(130, QLatin1Char('x')) + suffix);

    // A cut through a surrogate pair drops the lone half rather than keep unencodable text.
    const QString emoji = QString(129, QLatin1Char('a')) + QString::fromUtf8("\xF0\x9F\x98\x80") +
                          QStringLiteral("b.wav");
    // The emoji takes two UTF-16 units, at indexes 129 and 130. A cut at 130 would keep only the
    // first, so the base ends up one unit shorter than the limit.
    const QString name = exportName(emoji, QStringLiteral("C Major"), 120);
    EXPECT_EQ(name, QString(129, QLatin1Char('a')) + suffix);
    // A lone surrogate does not survive the trip through UTF-8, so equality shows that none is
    // left in the name.
    EXPECT_EQ(QString::fromUtf8(name.toUtf8()), name);
}

}  // namespace
}  // namespace korvani
