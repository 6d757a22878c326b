// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "core/analysis/merge.h"

#include <gtest/gtest.h>

namespace korvani {
namespace {

// Checks how the main key analysis is joined with the answer of a second detector. The helper
// builds the main result, mergeKeyAnalysis() adds the second key with its status, and the tests
// look at agreement, conflict and the list of alternatives. Both keys are brought to the sharp
// spelling before they are compared, so Db Major and C# Major agree. Without a usable second key
// there is neither agreement nor conflict, and the main result stands.
AnalysisResult primaryWith(const char* key, const char* candidate, QStringList alternatives) {
    AnalysisResult r;
    r.bpm = 124;
    r.key = QString::fromUtf8(key);
    r.keyCandidate = QString::fromUtf8(candidate);
    r.alternatives = std::move(alternatives);
    return r;
}

TEST(MergeKeyAnalysis, FlatAnswerIsStoredWithSharps) {
    const AnalysisResult m =
        mergeKeyAnalysis(primaryWith("C# Major", "C# Major", {}), KeyCrossCheckAnswer{"ok", "Db Major", ""});
    EXPECT_EQ(m.keyFinderKey, "C# Major");
    EXPECT_EQ(m.keyFinderStatus, "ok");
    EXPECT_EQ(m.keyFinderError, "");
    EXPECT_EQ(m.keyConsensus, true);
    EXPECT_EQ(m.keyConflict, false);
    EXPECT_TRUE(m.alternatives.isEmpty()) << "the agreeing key is not its own alternative";
    EXPECT_EQ(m.bpm, 124) << "every other field is kept";
}

TEST(MergeKeyAnalysis, WeakCandidateConflictsWithCrossCheck) {
    // The main key is empty, so its candidate is compared instead and produces the conflict. The
    // merge does not promote that candidate: the key stays empty.
    const AnalysisResult m = mergeKeyAnalysis(primaryWith("", "A Minor", {"A Minor", "E Minor"}), QString("C Major"));
    EXPECT_EQ(m.key, "");
    EXPECT_EQ(m.essentiaKey, "A Minor");
    EXPECT_EQ(m.keyFinderStatus, "ok");
    EXPECT_EQ(m.keyConflict, true);
    EXPECT_EQ(m.keyConsensus, false);
    // A Minor may stay in the list because it is only a candidate and not the key. The key from
    // the second detector goes to the end.
    EXPECT_EQ(m.alternatives, (QStringList{"A Minor", "E Minor", "C Major"}));
}

TEST(MergeKeyAnalysis, AnswerForms) {
    const AnalysisResult primary = primaryWith("A Minor", "", {"C Major"});
    struct Case {
        const char* name;
        // Can hold nothing, a bare key name, or an answer with status, key and error, so the table
        // can pass all three forms through one call.
        KeyCrossCheck secondary;
        const char* status;
        const char* error;
        const char* finderKey;
    };
    // Status and key are separate matters: "Bb minor" is an answer and therefore "ok", but it is
    // no canonical name and leaves the key empty. Empty text, by contrast, gives "unknown".
    const Case cases[] = {
        {"nothing", std::monostate{}, "unavailable", "", ""},
        {"empty text", QString(), "unknown", "", ""},
        {"failure", KeyCrossCheckAnswer{"error", "", "Zusätzliche Tonartanalyse dauert zu lange."}, "error",
         "Zusätzliche Tonartanalyse dauert zu lange.", ""},
        {"non-canonical text", QString("Bb minor"), "ok", "", ""},
    };
    for (const Case& c : cases) {
        const AnalysisResult m = mergeKeyAnalysis(primary, c.secondary);
        EXPECT_EQ(m.keyFinderStatus, QString::fromUtf8(c.status)) << c.name;
        EXPECT_EQ(m.keyFinderError, QString::fromUtf8(c.error)) << c.name;
        EXPECT_EQ(m.keyFinderKey, QString::fromUtf8(c.finderKey)) << c.name;
        // After a merge both flags are set to false, not left unset; an empty optional would not
        // equal false.
        EXPECT_EQ(m.keyConsensus, false) << c.name;
        EXPECT_EQ(m.keyConflict, false) << c.name;
        EXPECT_EQ(m.essentiaKey, "A Minor") << c.name << ": the key stands in for an empty candidate";
        EXPECT_EQ(m.alternatives, QStringList{"C Major"}) << c.name;
    }
}

TEST(MergeKeyAnalysis, AlternativesAreCleanedAndCappedAtThree) {
    const AnalysisResult full =
        mergeKeyAnalysis(primaryWith("A Minor", "A Minor", {"C Major", "E Minor", "D Minor"}), QString("G Major"));
    // The existing three keep their places, and the different key of the second detector is
    // dropped, not swapped in.
    EXPECT_EQ(full.alternatives, (QStringList{"C Major", "E Minor", "D Minor"})) << "no room for the cross-check";

    const AnalysisResult messy = mergeKeyAnalysis(
        primaryWith("A Minor", "A Minor", {"Eb Major", "", "A Minor", "D# Major", "c major"}), QString("Bb Major"));
    // Eb Major becomes D# Major and absorbs the later duplicate; the empty name, the key itself
    // and the misspelt "c major" are removed. That leaves room for Bb Major, stored as A# Major.
    EXPECT_EQ(messy.alternatives, (QStringList{"D# Major", "A# Major"}));
    EXPECT_EQ(messy.keyConflict, true);
}

}  // namespace
}  // namespace korvani
