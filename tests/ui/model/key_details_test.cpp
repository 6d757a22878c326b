// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "session/track.h"
#include "ui/model/key_details.h"

#include <gtest/gtest.h>

namespace korvani {
namespace {

Track trackWithKey(const QString& key) {
    Track track = newTrack(SourceFile{QStringLiteral("a.wav"), QString(), 1});
    track.status = TrackStatus::Ready;
    track.key = key;
    return track;
}

TEST(KeyDetails, HarmonicAndNextKeysInTheChosenSpelling) {
    Track track = trackWithKey(QStringLiteral("F# Major"));
    EXPECT_EQ(keyDetails(track, false, KeyNotation::Sharp).harmonic,
              QStringList({"D# Minor", "C# Major", "B Major"}));
    EXPECT_EQ(keyDetails(track, false, KeyNotation::Flat).harmonic, QStringList({"Eb Minor", "Db Major", "B Major"}));

    // The user set G Major over a detected E Minor: the detected key comes first.
    Track manual = trackWithKey(QStringLiteral("G Major"));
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

    const KeyDetails busy = keyDetails(track, true, KeyNotation::Sharp);
    EXPECT_FALSE(busy.hasContent());
    EXPECT_TRUE(busy.tuning.isEmpty());
    EXPECT_FALSE(keyDetails(trackWithKey(QString()), false, KeyNotation::Sharp).hasContent());
}

}  // namespace
}  // namespace korvani
