// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "ui/model/analysis_note.h"
#include "ui/model/confidence.h"

#include <gtest/gtest.h>

namespace korvani {
namespace {

using Phase = TrackAnalysisView::Phase;

// The key fields are fixed at strong values so that they add nothing to the note; a test that
// wants a weak or missing key overwrites them afterwards. Spread 0.1 serves as a steady tempo in
// these tests and 3 as a varying one.
AnalysisResult tempoResult(double bpm, double spread, bool consensus, double confidence) {
    AnalysisResult r;
    r.bpm = bpm;
    r.spread = spread;
    r.tempoConsensus = consensus;
    r.tempoConfidence = confidence;
    r.key = "A Minor";
    r.keyStrength = 0.95;
    r.keyAgreement = 1;
    r.keyMargin = 0.5;
    return r;
}

// The view gets the pointer, not a copy, so the result has to outlive it; callers keep theirs in a
// named local. nullptr stands for a track without a result.
TrackAnalysisView viewOf(const AnalysisResult* result, Phase phase = Phase::Ready) {
    TrackAnalysisView view;
    view.phase = phase;
    view.result = result;
    view.message = QStringLiteral("Bereit");
    return view;
}

// Bar, status text and colour level are worked out by separate functions and must agree. With
// consensus, confidence 3.5 gives 100, but a spread of 3 pulls the same confidence down to 44 and
// "Bitte kurz prüfen". Confidence 9 still gives 100, so the bar is capped. The rows with 1.5 and 1
// sit on tier borders and belong to the upper tier. For the level, 44 is low, 45 is mid and 65 is
// high.
TEST(TempoConfidence, BarLiesInTheRangeOfTheStatusTier) {
    struct Case {
        double spread;
        bool consensus;
        double confidence;
        int bar;
        const char* status;
        const char* level;
    };
    const Case cases[] = {
        {0.1, true, 3.5, 100, "Sehr sicher ✓", "high"},       {0.1, true, 1.75, 93, "Sehr sicher ✓", "high"},
        {0.1, false, 2.5, 75, "Sicher erkannt", "high"},      {0.1, false, 1.2, 53, "Gute Übereinstimmung", "mid"},
        {0.1, false, 0.5, 30, "Bitte kurz prüfen", "low"},    {3, true, 3.5, 44, "Bitte kurz prüfen", "low"},
        {3, true, 1.75, 30, "Bitte kurz prüfen", "low"},      {0.1, true, 9, 100, "Sehr sicher ✓", "high"},
        {0.1, false, 1.5, 65, "Sicher erkannt", "high"},      {0.1, false, 1, 45, "Gute Übereinstimmung", "mid"},
    };
    for (const Case& c : cases) {
        const AnalysisResult r = tempoResult(120, c.spread, c.consensus, c.confidence);
        const auto view = viewOf(&r);
        EXPECT_EQ(confidenceScore(view, ConfidenceKind::Tempo), c.bar) << c.confidence;
        EXPECT_EQ(tempoStatus(view), QString::fromUtf8(c.status)) << c.confidence;
        EXPECT_EQ(tempoBarLevel(c.bar), QString::fromUtf8(c.level)) << c.bar;
        // The range is looked up by the status text itself, so rewording a status without its
        // range fails here. ASSERT_TRUE has to come first because the optional is dereferenced
        // below.
        const auto range = confidenceTierRange(tempoStatus(view));
        ASSERT_TRUE(range);
        EXPECT_GE(c.bar, range->low);
        EXPECT_LE(c.bar, range->high);
    }
}

// The score is strength times agreement in percent: 0.8 × 0.9 gives 72. The bar then shows that
// score moved into the range of its tier, here 79, while a weak 25 moves down to 22. The row with
// "Confidently detected" shows that the tier is recognised in English too.
TEST(KeyConfidence, ScorePlacedInTierRange) {
    struct Case {
        double strength, agreement;
        const char* tier;
        int score, shown;
    };
    // The first element spells out Case so that the type of the list can be deduced; bare braces
    // alone would not compile.
    for (const Case c : {Case{0.8, 0.9, "Sicher erkannt", 72, 79}, {0.95, 1, "Sehr sicher ✓", 95, 99},
                         {0.8, 0.9, "Confidently detected", 72, 79}, {0.5, 0.5, "Bitte kurz prüfen", 25, 22}}) {
        AnalysisResult r;
        r.key = "A Minor";
        r.keyStrength = c.strength;
        r.keyAgreement = c.agreement;
        EXPECT_EQ(confidenceScore(viewOf(&r), ConfidenceKind::Key), c.score);
        EXPECT_EQ(keyBarValue(c.score, QString::fromUtf8(c.tier)), c.shown) << c.tier;
    }
    // This status has no range to be placed in, so the score is shown unchanged.
    EXPECT_EQ(keyBarValue(40, "Tonart nicht eindeutig"), 40);
}

TEST(Confidence, HiddenBarsAndManualOrMissingValues) {
    // An empty key means that none was found. The strong key values left over from tempoResult
    // must not bring the bar back.
    AnalysisResult noKey = tempoResult(120, 0.1, true, 2);
    noKey.key.clear();
    EXPECT_FALSE(confidenceScore(viewOf(&noKey), ConfidenceKind::Key));
    EXPECT_EQ(keyStatus(viewOf(&noKey)), "Tonart nicht eindeutig");

    const AnalysisResult r = tempoResult(120, 0.1, true, 2);
    // The result is still attached, so this checks that the manual flags win over it, for the text
    // and for the bar.
    TrackAnalysisView manual = viewOf(&r);
    manual.bpmManual = true;
    manual.keyManual = true;
    EXPECT_EQ(tempoStatus(manual), "Manuell festgelegt");
    EXPECT_EQ(keyStatus(manual), "Manuell festgelegt");
    EXPECT_FALSE(confidenceScore(manual, ConfidenceKind::Tempo));
    EXPECT_FALSE(confidenceScore(manual, ConfidenceKind::Key));

    // Without a result even a Ready track reads as still being analysed; only Failed asks for
    // values by hand.
    for (Phase phase : {Phase::Busy, Phase::Ready, Phase::Failed}) {
        const auto none = viewOf(nullptr, phase);
        const char* expected = phase == Phase::Failed ? "Manuell festlegen" : "Analyse läuft";
        EXPECT_EQ(tempoStatus(none), QString::fromUtf8(expected));
        EXPECT_EQ(keyStatus(none), QString::fromUtf8(expected));
        EXPECT_FALSE(confidenceScore(none, ConfidenceKind::Tempo));
    }
}

// A tempo of 0 counts as not found. The bar does not disappear but stays at 15, and the note asks
// for a check of the BPM only, as the key is strong.
TEST(AnalysisDisplay, ResultWithoutTempo) {
    AnalysisResult r = tempoResult(0, 0, false, 0);
    const AnalysisDisplay d = analysisDisplay(viewOf(&r));
    EXPECT_EQ(d.tempoStatus, "Manuell festlegen");
    ASSERT_TRUE(d.tempoBar);
    EXPECT_EQ(d.tempoBar->value, 15);
    EXPECT_EQ(d.tempoBar->level, "low");
    EXPECT_EQ(d.tempoBar->title, "Sicherheit 15 %");
    EXPECT_EQ(d.note, "BPM prüfen");

    // With the key gone as well both requests appear, the key's first, joined by a blank.
    r.key.clear();
    EXPECT_EQ(analysisDisplay(viewOf(&r)).note, "Tonart nicht eindeutig BPM prüfen");
}

// " · " follows the confirmation, while warnings are joined by a blank. The varying tempo lowers
// the status to "Bitte kurz prüfen" although both methods agree and the note says "BPM bestätigt".
TEST(AnalysisDisplay, NoteJoinsChecksAndWarnings) {
    const AnalysisResult varying = tempoResult(120, 3, true, 2);
    TrackAnalysisView view = viewOf(&varying);
    EXPECT_EQ(analysisDisplay(view).note,
              "BPM bestätigt · Tempo variiert über den Track — ein festes DAW-Grid könnte nicht überall passen.");
    EXPECT_EQ(analysisDisplay(view).tempoStatus, "Bitte kurz prüfen");

    // The warning about the missing start goes in front of the one about the tempo.
    view.silent = true;
    EXPECT_EQ(analysisDisplay(view).note,
              "BPM bestätigt · Kein stabiler Anfang oberhalb der Stille-Schwelle erkannt. Stille-Schwelle anpassen "
              "und Sample 0 neu analysieren. Tempo variiert über den Track — ein festes DAW-Grid könnte nicht "
              "überall passen.");

    // Without consensus there is no confirmation, and a spread of 0.1 gives no warning, so nothing
    // is left to say.
    const AnalysisResult clean = tempoResult(120, 0.1, false, 2);
    EXPECT_EQ(analysisDisplay(viewOf(&clean)).note, "");

    // A failed track shows its message alone, even with a usable result attached.
    TrackAnalysisView failed = viewOf(&clean, Phase::Failed);
    failed.message = QStringLiteral("Analyse dauert zu lange. BPM und Tonart bitte manuell eingeben.");
    EXPECT_EQ(analysisDisplay(failed).note, failed.message);
}

// The score of 0.8 × 0.9 is 72, and the bar shows the placed 79. Unlike the tempo bar, the key bar
// has one fixed level here, and its title names the tier instead of a percentage.
TEST(AnalysisDisplay, KeyBarShowsPlacedValueAndTier) {
    AnalysisResult r = tempoResult(120, 0.1, true, 2);
    r.keyStrength = 0.8;
    r.keyAgreement = 0.9;
    r.keyMargin = 0.08;
    r.keyConsensus = false;
    const AnalysisDisplay d = analysisDisplay(viewOf(&r));
    EXPECT_EQ(d.keyStatus, "Sicher erkannt");
    ASSERT_TRUE(d.keyBar);
    EXPECT_EQ(d.keyBar->value, 79);
    EXPECT_EQ(d.keyBar->level, "evidence");
    EXPECT_EQ(d.keyBar->title, "Tonart: Sicher erkannt");
}

// The result of an earlier run is still attached, but while the track is busy the message takes
// the place of the note, with " …" added.
TEST(AnalysisDisplay, BusyTrackHidesEarlierResult) {
    const AnalysisResult r = tempoResult(120, 0.1, true, 2);
    TrackAnalysisView busy = viewOf(&r, Phase::Busy);
    busy.message = QStringLiteral("Abschnitt 2/4 analysieren");
    const AnalysisDisplay d = analysisDisplay(busy);
    EXPECT_EQ(d.tempoStatus, "Analyse läuft");
    EXPECT_EQ(d.keyStatus, "Analyse läuft");
    EXPECT_FALSE(d.tempoBar);
    EXPECT_FALSE(d.keyBar);
    EXPECT_EQ(d.note, "Abschnitt 2/4 analysieren …");
    // The cross-check's short row label becomes the sentence of the note.
    busy.message = QStringLiteral("Tonart gegenprüfen");
    EXPECT_EQ(analysisDisplay(busy).note, "Tonart wird unabhängig gegengeprüft …");
}

// The limit is strict: against 120 BPM, 122 is shown, while 121 is exactly 1 away and is not.
// Agreement of the methods suppresses the hint, and 0 counts as no value, just like an empty
// optional.
TEST(SecondTempoHint, OnlyForDisagreementAboveOneBpm) {
    struct Case {
        std::optional<double> percival;
        bool consensus;
        std::optional<QString> hint;
    };
    const Case cases[] = {
        {122, false, QStringLiteral("Zweites Verfahren: 122 BPM")},
        {121, false, std::nullopt},
        {122, true, std::nullopt},
        {0, false, std::nullopt},
        {std::nullopt, false, std::nullopt},
    };
    for (const Case& c : cases) {
        AnalysisResult r = tempoResult(120, 0.1, c.consensus, 2);
        r.percivalBpm = c.percival;
        EXPECT_EQ(secondTempoHint(viewOf(&r)), c.hint) << c.percival.value_or(-1);
    }
    EXPECT_FALSE(secondTempoHint(viewOf(nullptr)));
}

}  // namespace
}  // namespace korvani
