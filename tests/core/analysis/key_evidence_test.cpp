// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "core/analysis/key_evidence.h"

#include <gtest/gtest.h>

#include <cmath>

namespace korvani {
namespace {

// Checks how the scores of a detected key are turned into one of a few confidence levels. Each
// table row is built into a result by resultFor(), which turns the wanted section agreement into
// audible seconds for and against the key, and the displayed German text is compared. The rows sit
// on or just beside the limits, so a shifted threshold or a changed order of the rules shows up as
// a named failure. A last test works on the level itself and mixes sharp and flat spellings.
TonalSegment keyedSegment(const char* key, double activeSeconds) {
    TonalSegmentAnalysis analysis;
    analysis.activeSeconds = activeSeconds;
    return {0, 15, QString::fromUtf8(key), std::nullopt, analysis};
}

// One row: the inputs of the rating and the text expected for them. The doubles are filled by
// position, so their order here must match the table.
struct Case {
    const char* name;
    const char* key;
    double agreement, strength, margin;
    double sectionAgreement;  // < 0: no keyed sections
    bool consensus, conflict;
    const char* tier;
};

AnalysisResult resultFor(const Case& c) {
    AnalysisResult r;
    r.key = QString::fromUtf8(c.key);
    r.keyAgreement = c.agreement;
    r.keyStrength = c.strength;
    r.keyMargin = c.margin;
    r.keyConsensus = c.consensus;
    r.keyConflict = c.conflict;
    // Splits 100 audible seconds between the row's key and B Minor: 0.8 gives 80 s against 20 s, a
    // share of 0.8. This works only while no row uses B Minor as its own key.
    if (c.sectionAgreement >= 0) {
        r.tonalSegments.push_back(keyedSegment(c.key, 100 * c.sectionAgreement));
        r.tonalSegments.push_back(keyedSegment("B Minor", 100 * (1 - c.sectionAgreement)));
        // Skipped sections and keyed sections without audible seconds do not count.
        r.tonalSegments.push_back({0, 15, QString(), QStringLiteral("silent"), std::nullopt});
        // Were sections counted by number and not by seconds, this one would lower the share of
        // the row's key.
        r.tonalSegments.push_back(keyedSegment("B Minor", 0));
    }
    return r;
}

TEST(KeyEvidence, TiersFirstMatchWins) {
    const double nan = std::nan("");
    // Conflict is decided before the scores, as the row with perfect values shows. Without
    // consensus the top level asks for more: a section share of 0.85 falls one level short where
    // 0.8 is enough with consensus. With no keyed sections the agreement takes their place, so
    // 0.95 passes the 0.9 limit.
    const Case cases[] = {
        {"no key", "", 1, 1, 1, -1, true, false, "Tonart nicht eindeutig"},
        {"not a key name", "A minor", 1, 1, 1, -1, true, false, "Tonart nicht eindeutig"},
        {"conflict overrules everything", "A Minor", 1, 1, 1, 1, true, true, "Bitte kurz prüfen"},
        {"very sure with consensus", "A Minor", 0.6, 0.6, 0.03, 0.8, true, false, "Sehr sicher ✓"},
        {"very sure without consensus", "A Minor", 0.7, 0.6, 0.1, 0.9, false, false, "Sehr sicher ✓"},
        {"sections short of 0.9 without consensus", "A Minor", 0.7, 0.6, 0.1, 0.85, false, false, "Sicher erkannt"},
        {"sure by consensus", "A Minor", 0.55, 0.55, 0, 0.7, true, false, "Sicher erkannt"},
        {"sure needs margin without consensus", "A Minor", 0.55, 0.55, 0.07, 0.7, false, false,
         "Gute Übereinstimmung"},
        {"good", "A Minor", 0.5, 0.5, 0, 0.55, false, false, "Gute Übereinstimmung"},
        {"strength between 0.3 and 0.5", "A Minor", 1, 0.45, 1, 1, true, false, "Bitte kurz prüfen"},
        {"sections disagree", "A Minor", 1, 1, 1, 0.5, true, false, "Bitte kurz prüfen"},
        {"non-finite agreement counts 0", "A Minor", nan, 1, 1, 1, true, false, "Bitte kurz prüfen"},
        {"agreement stands in for sections", "A Minor", 0.95, 0.95, 0.5, -1, false, false, "Sehr sicher ✓"},
        {"values above 1 are clamped", "A Minor", 7, 7, 7, 1, false, false, "Sehr sicher ✓"},
    };
    for (const Case& c : cases) EXPECT_EQ(keyEvidenceStatus(resultFor(c)), QString::fromUtf8(c.tier)) << c.name;
}

TEST(KeyEvidence, SectionKeysAreComparedCanonically) {
    AnalysisResult r;
    r.key = "C# Major";
    r.keyAgreement = 0.95;
    r.keyStrength = 0.95;
    r.keyMargin = 0.5;
    // Db Major is C# Major under its flat name, so 90 of 100 s support the key. Compared as plain
    // text the share would be 0 and the first expectation would fail.
    r.tonalSegments = {keyedSegment("Db Major", 90), keyedSegment("F Minor", 10)};
    EXPECT_EQ(keyEvidence(r), KeyEvidence::VerySure);
    // Only the sections change. The high agreement of 0.95 must not make up for a share of 0.5.
    r.tonalSegments = {keyedSegment("Db Major", 50), keyedSegment("F Minor", 50)};
    EXPECT_EQ(keyEvidence(r), KeyEvidence::Check);
}

}  // namespace
}  // namespace korvani
