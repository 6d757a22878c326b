// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "core/analysis/analysis_result_json.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace korvani {
namespace {

// Checks how an analysis record is turned into JSON and read back. One test fills nearly the whole
// record, writes it, passes it through text and compares the result with the original; the others
// take a mostly default record, infinities and NaN, an empty object, and inputs with a wrong type.
// The tests keep three states apart: a field that is absent, one that is null, and one that holds
// zero or empty text. Reading returns a result that must be checked with ok() before its value is
// used.
constexpr double kInf = std::numeric_limits<double>::infinity();

// Mixes set, empty and zero values on purpose, so the round trip meets both forms of an optional
// field. A field added to the record should get a value here that differs from its default;
// otherwise losing it in the JSON would go unnoticed.
AnalysisResult fullRecord() {
    AnalysisResult r;
    r.bpm = 120.5;
    r.rawBpm = 120.45;
    r.halfBpmJustified = true;
    r.tempoGridEvidence = TempoGridEvidence{2, 120, 0.0123, 120.5, 0.0001, 2};
    r.tempoConfidence = 3.2;
    r.spread = 0.1;
    r.tempoOverallSpread = 29.95;
    r.tempoSectionConsensus = true;
    r.tempoSectionAgreement = 0.75;
    r.tempoSectionMatches = 3;
    r.tempoSectionCount = 4;
    r.tempoOutlierCount = 1;
    r.tempoSections = std::vector<TempoSectionResult>{{120.1, 60.05, 3, true, 0, 30}, {90, 90, 4, false, 30, 60}};
    // A measured 0 is a present value here. The default record leaves this field out of the JSON
    // altogether, so the two must not be merged.
    r.percivalBpm = 0;
    r.percivalRaw = 0;
    r.tempoDifference = kInf;
    r.tempoErrors = {"RhythmExtractor2013: failed"};
    r.segments = 4;
    r.ticks = {0.5, 1.0, 1.5};
    r.fineTempo = FineTempo{165, 0.97, 240, 165.0};
    r.key = "A Minor";
    r.keyCandidate = "A Minor";
    // 2/3 has no finite decimal form, so it shows whether the text form keeps enough digits of a
    // double.
    r.keyAgreement = 2.0 / 3.0;
    r.keyStrength = 0.8;
    r.keyMargin = 0.5;
    r.keyAmbiguous = false;
    r.alternatives = {"C Major", "E Minor"};
    r.keyVariable = true;
    TonalSegmentAnalysis analysed{"A Minor", 1, 0.8, 1, false, {}, 7, 1.9, 14.2, {442, std::nullopt, false}};
    r.tonalSegments = {{0, 15, "", QStringLiteral("silent"), std::nullopt},
                       {15, 30, "A Minor", std::nullopt, analysed}};
    // The nested spread gets a value while the record's own tuningSpreadCents stays none, so one
    // record covers both cases.
    r.tonalSegments[1].analysis->tuning.tuningSpreadCents = 3.5;
    r.tonalErrors = {{15, "KeyExtractor failed", QStringLiteral("temperley")}, {30, "HPCP failed", std::nullopt}};
    r.tonalCoverageSeconds = 92;
    r.tuningFrequency = 442;
    r.tuningSpreadCents = std::nullopt;
    r.tuningErrors = {{5, "Tuning failed", std::nullopt}};
    r.essentiaKey = "A Minor";
    r.keyFinderKey = "";
    r.keyFinderStatus = "error";
    r.keyFinderError = "Zusätzliche Tonartanalyse dauert zu lange.";
    r.keyConsensus = false;
    r.keyConflict = false;
    return r;
}

TEST(AnalysisResultJson, RoundTripKeepsInfinitiesNoneAndText) {
    const AnalysisResult original = fullRecord();
    const QJsonObject json = toJson(original);
    // JSON has no number for infinity, so it is written as a string and must be turned back into a
    // number on reading.
    EXPECT_EQ(json.value("tempoDifference").toString(), "Infinity");
    EXPECT_TRUE(json.value("tuningSpreadCents").isNull()) << "none is null, not absent";
    EXPECT_FALSE(json.value("tonalSegments").toArray()[0].toObject().contains("keyCandidate"))
        << "a skipped section carries only its reason";
    // Unlike the tuning spread, an issue without a profile leaves its key out instead of writing
    // null. Only the first of the two issues has one.
    EXPECT_EQ(json.value("tonalErrors").toArray()[1].toObject().contains("profile"), false);

    // Through text, as the record travels between threads and tools.
    const QJsonObject reparsed = QJsonDocument::fromJson(QJsonDocument(json).toJson()).object();
    const auto back = analysisResultFromJson(reparsed);
    // ASSERT ends the test here, because the lines below dereference the result.
    ASSERT_TRUE(back.ok()) << back.message().toStdString();
    EXPECT_TRUE(*back == original) << QJsonDocument(toJson(*back)).toJson().toStdString();
    // Writing the reread record again must give the same object, which also catches a field that
    // the record comparison would overlook.
    EXPECT_EQ(toJson(*back), json);
    EXPECT_EQ(back->tempoDifference, kInf);
    EXPECT_EQ(back->keyFinderError, "Zusätzliche Tonartanalyse dauert zu lange.");
}

TEST(AnalysisResultJson, AbsentFieldsStayAbsent) {
    AnalysisResult noTempo;  // the job's record before the merge, without a tempo
    // 0.0 and none are easily confused in a truth test, so the spread is set to exactly zero.
    noTempo.tuningSpreadCents = 0.0;
    const QJsonObject json = toJson(noTempo);
    for (const char* absent : {"rawBpm", "halfBpmJustified", "tempoGridEvidence", "tempoSections", "percivalBpm",
                               "percivalRaw", "tempoDifference", "essentiaKey", "keyFinderKey", "keyFinderStatus",
                               "keyFinderError", "keyConsensus", "keyConflict", "fineTempo"})
        EXPECT_FALSE(json.contains(absent)) << absent;
    EXPECT_EQ(json.value("bpm").toDouble(-1), 0);
    EXPECT_EQ(json.value("tuningSpreadCents").toDouble(-1), 0) << "a spread of 0 is not none";

    const auto back = analysisResultFromJson(json);
    ASSERT_TRUE(back.ok());
    EXPECT_TRUE(*back == noTempo);
    EXPECT_FALSE(back->percivalBpm);
    EXPECT_EQ(back->tuningSpreadCents, 0.0);
}

TEST(AnalysisResultJson, SpecialNumbersAndLenientDefaults) {
    AnalysisResult r;
    r.rawBpm = -kInf;
    r.tempoConfidence = std::nan("");
    r.tempoGridEvidence = TempoGridEvidence{0, 100, kInf, 99.5, kInf, 0};
    const auto back = analysisResultFromJson(toJson(r));
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(*back->rawBpm, -kInf);
    // NaN is unequal to itself, so this test checks single fields instead of comparing whole
    // records.
    EXPECT_TRUE(std::isnan(back->tempoConfidence));
    EXPECT_EQ(back->tempoGridEvidence->halfError, kInf);

    const auto empty = analysisResultFromJson(QJsonObject{});
    ASSERT_TRUE(empty.ok()) << "missing required fields read as zero values";
    EXPECT_EQ(empty->bpm, 0);
    EXPECT_TRUE(empty->tonalSegments.empty());
}

// Each input has one wrong value, and the message must contain the name of the innermost field: a
// bad offer inside fineTempo is reported as "offer". Values are not converted to fit: 2.5 is no
// count, 1 is no boolean and "165" is no number.
TEST(AnalysisResultJson, WrongTypesFailNamingTheField) {
    struct Case {
        QJsonObject json;
        const char* field;
    };
    const Case cases[] = {
        {{{"bpm", "fast"}}, "bpm"},
        {{{"tempoSectionCount", 2.5}}, "tempoSectionCount"},
        {{{"keyConflict", 1}}, "keyConflict"},
        {{{"alternatives", QJsonArray{1, 2}}}, "alternatives"},
        {{{"tonalSegments", QJsonArray{QJsonObject{{"start", 0}, {"pitchClasses", "x"}}}}}, "pitchClasses"},
        {{{"ticks", QJsonArray{0.5, "later"}}}, "ticks"},
        {{{"tempoGridEvidence", 3}}, "tempoGridEvidence"},
        {{{"fineTempo", QJsonArray{165}}}, "fineTempo"},
        {{{"fineTempo", QJsonObject{{"bpm", 165}, {"offer", "165"}}}}, "offer"},
    };
    for (const Case& c : cases) {
        const auto result = analysisResultFromJson(c.json);
        // Stops at the first input that is wrongly accepted; the remaining cases are then not
        // tried.
        ASSERT_FALSE(result.ok()) << c.field;
        EXPECT_TRUE(result.message().contains(QLatin1String(c.field))) << result.message().toStdString();
    }
}

}  // namespace
}  // namespace korvani
