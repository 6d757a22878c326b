// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "session/track.h"
#include "ui/model/key_details.h"

#include <gtest/gtest.h>

namespace korvani {
namespace {

// Checks what keyDetails derives from a track for display: harmonic keys, next candidates, tuning,
// notes and a list of keys by section. trackWithKey builds a ready track that has a key but no
// analysis result; a test that needs one fills an AnalysisResult and assigns it to the track. The
// busy flag and the notation go in with each call, so one track can be asked in several ways.
Track trackWithKey(const QString& key) {
    Track track = newTrack(SourceFile{QStringLiteral("a.wav"), QString(), 1});
    track.status = TrackStatus::Ready;
    track.key = key;
    return track;
}

TEST(KeyDetails, HarmonicAndNextKeysInTheChosenSpelling) {
    Track track = trackWithKey(QStringLiteral("F# Major"));
    // No result is set here, so the harmonic keys come from the track's key alone: for F# Major
    // its relative minor, then the major keys a fifth above and a fifth below.
    EXPECT_EQ(keyDetails(track, false, KeyNotation::Sharp).harmonic,
              QStringList({"D# Minor", "C# Major", "B Major"}));
    EXPECT_EQ(keyDetails(track, false, KeyNotation::Flat).harmonic, QStringList({"Eb Minor", "Db Major", "B Major"}));

    // The user set G Major over a detected E Minor: the detected key comes first.
    Track manual = trackWithKey(QStringLiteral("G Major"));
    // E Minor is named by both key and essentiaKey but is listed once. G Major is left out of the
    // alternatives because the track already has it, so E Minor and B Minor remain.
    AnalysisResult result;
    result.key = QStringLiteral("E Minor");
    result.essentiaKey = QStringLiteral("E Minor");
    result.alternatives = {QStringLiteral("G Major"), QStringLiteral("B Minor")};
    result.tuningFrequency = 440.5;
    manual.result = result;
    const KeyDetails details = keyDetails(manual, false, KeyNotation::Sharp);
    EXPECT_EQ(details.next, QStringList({"E Minor", "B Minor"}));
    EXPECT_EQ(details.tuning, QStringLiteral("440 Hz"));
    EXPECT_TRUE(details.hasContent());
}

// The notes come in a fixed order, joined by " · ": conflicting methods, scattered tuning, missing
// cross-check.
TEST(KeyDetails, NotesInOrderAndNothingWhileBusy) {
    Track track = trackWithKey(QStringLiteral("A Minor"));
    AnalysisResult result;
    result.keyConflict = true;
    result.tuningVariable = true;
    result.keyFinderStatus = QStringLiteral("unavailable");
    track.result = result;
    EXPECT_EQ(keyDetails(track, false, KeyNotation::Sharp).notes,
              QStringLiteral("Analyseverfahren widersprechen sich · Stimmungsmessungen streuen · "
                             "Tonart-Gegenprüfung nicht verfügbar"));
    track.result->keyFinderStatus = QStringLiteral("unknown");  // no key found is no failure
    track.result->keyConflict = false;
    track.result->tuningVariable = false;
    EXPECT_EQ(keyDetails(track, false, KeyNotation::Sharp).notes, QString());

    // Without the busy flag, A Minor alone would give harmonic keys, so empty details show that
    // busy suppresses everything.
    const KeyDetails busy = keyDetails(track, true, KeyNotation::Sharp);
    EXPECT_FALSE(busy.hasContent());
    EXPECT_TRUE(busy.tuning.isEmpty());
    EXPECT_FALSE(keyDetails(trackWithKey(QString()), false, KeyNotation::Sharp).hasContent());
}

// Neighbouring sections with the same key merge: 0–30 and 30–60 become "0:00–1:00". The section
// without a key from 90 to 105 gets no row but still separates, so the two A# Major stretches
// around it stay two rows.
TEST(KeyDetails, SectionKeysOnlyWhenTheSectionsDisagree) {
    Track track = trackWithKey(QStringLiteral("A Minor"));
    AnalysisResult result;
    const auto section = [](double start, double end, const char* key) {
        return TonalSegment{start, end, QString::fromLatin1(key), std::nullopt, std::nullopt};
    };
    // A modulation at 1:00, a silent stretch, and the first key again.
    result.tonalSegments = {section(0, 30, "A Minor"),  section(30, 60, "A Minor"), section(60, 90, "A# Major"),
                            section(90, 105, ""),       section(105, 135, "A# Major"), section(135, 150.9, "A Minor")};
    track.result = result;
    EXPECT_EQ(keyDetails(track, false, KeyNotation::Sharp).sections,
              QStringList({"0:00–1:00 · A Minor", "1:00–1:30 · A# Major", "1:45–2:15 · A# Major", "2:15–2:30 · A Minor"}));
    EXPECT_EQ(keyDetails(track, false, KeyNotation::Camelot).sections,
              QStringList({"0:00–1:00 · 8A", "1:00–1:30 · 6B", "1:45–2:15 · 6B", "2:15–2:30 · 8A"}));
    EXPECT_TRUE(keyDetails(track, true, KeyNotation::Sharp).sections.isEmpty());

    // One key throughout (sections without a key do not count as another): no list.
    track.result->tonalSegments = {section(0, 30, "C Major"), section(30, 60, ""), section(60, 620, "C Major")};
    EXPECT_TRUE(keyDetails(track, false, KeyNotation::Sharp).sections.isEmpty());
    // Fractions are cut, not rounded: 620.99 becomes 620, which is 10 · 60 + 20. A negative time
    // is shown as zero.
    EXPECT_EQ(minutesAndSeconds(620.99), "10:20");
    EXPECT_EQ(minutesAndSeconds(-1), "0:00");
}

TEST(KeyDetails, EveryKeyFollowsTheNotation) {
    Track track = trackWithKey(QStringLiteral("F# Major"));
    AnalysisResult result;
    result.key = QStringLiteral("F# Major");
    result.essentiaKey = QStringLiteral("D# Minor");
    result.alternatives = {QStringLiteral("C# Major")};
    track.result = result;
    const KeyDetails camelot = keyDetails(track, false, KeyNotation::Camelot);
    // The result's own key equals the track's and is dropped, which leaves D# Minor as 2A and C#
    // Major as 3B.
    EXPECT_EQ(camelot.next, QStringList({"2A", "3B"}));
    EXPECT_EQ(camelot.harmonic, QStringList({"2A", "3B", "1B"}));
    const KeyDetails openKey = keyDetails(track, false, KeyNotation::OpenKey);
    EXPECT_EQ(openKey.next, QStringList({"7m", "8d"}));
    EXPECT_EQ(openKey.harmonic, QStringList({"7m", "8d", "6d"}));
    // The notation affects only the returned texts; the track keeps its key in the stored
    // spelling.
    EXPECT_EQ(track.key, QStringLiteral("F# Major"));
}

}  // namespace
}  // namespace korvani
