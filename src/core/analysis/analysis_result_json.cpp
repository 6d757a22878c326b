// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "core/analysis/analysis_result_json.h"

#include <QJsonArray>

#include <cmath>
#include <limits>

namespace korvani {
namespace {

// ---- writing ----

QJsonValue number(double value) {
    // Finite values take the implicit conversion at the end; only the three values JSON cannot
    // hold become strings. Reader::numberValue matches these exact spellings, so a change here has
    // to be made there too.
    if (std::isnan(value)) return QStringLiteral("NaN");
    if (std::isinf(value)) return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    return value;
}

// Each entry goes through number(), so a non-finite entry becomes a string inside the array and
// Reader::numbers turns it back.
QJsonArray numbers(const std::vector<double>& values) {
    QJsonArray array;
    for (double v : values) array.append(number(v));
    return array;
}

// An empty optional adds no key at all, which the reader's optional getters take as none. Writing
// null instead would break the round trip, because those getters report null as a wrong type.
template <typename T>
void putOptional(QJsonObject& o, const char* key, const std::optional<T>& value) {
    if (!value) return;
    // The choice is made at compile time. A double must go through number() so that an infinite
    // tempoDifference is stored as "Infinity"; the other types convert to QJsonValue directly.
    if constexpr (std::is_same_v<T, double>) o.insert(QLatin1String(key), number(*value));
    else o.insert(QLatin1String(key), *value);
}

QJsonArray issues(const std::vector<AnalysisIssue>& list) {
    QJsonArray array;
    for (const AnalysisIssue& issue : list) {
        QJsonObject o{{"start", number(issue.start)}, {"message", issue.message}};
        // The profile is added after the two fixed fields because a braced QJsonObject cannot
        // leave an entry out.
        putOptional(o, "profile", issue.profile);
        array.append(o);
    }
    return array;
}

// Writes into the caller's object rather than a nested one, so the whole record and each tonal
// segment carry the same three keys at their own level. readTuning is the counterpart for both.
void putTuning(QJsonObject& o, const TuningSummary& tuning) {
    o.insert(QLatin1String("tuningFrequency"), number(tuning.tuningFrequency));
    // Unlike the fields written by putOptional, this key is present even without a value and then
    // holds null. nullableNumber reads both null and a missing key as none.
    o.insert(QLatin1String("tuningSpreadCents"),
             tuning.tuningSpreadCents ? number(*tuning.tuningSpreadCents) : QJsonValue(QJsonValue::Null));
    o.insert(QLatin1String("tuningVariable"), tuning.tuningVariable);
}

// The analysis values lie flat beside start, end and key, with no object of their own. readSegment
// therefore cannot see from the structure whether there was an analysis and decides by the
// presence of "reason".
QJsonObject segmentJson(const TonalSegment& s) {
    QJsonObject o{{"start", number(s.start)}, {"end", number(s.end)}, {"key", s.key}};
    putOptional(o, "reason", s.reason);
    if (s.analysis) {
        const TonalSegmentAnalysis& a = *s.analysis;
        o.insert(QLatin1String("keyCandidate"), a.keyCandidate);
        o.insert(QLatin1String("keyAgreement"), number(a.keyAgreement));
        o.insert(QLatin1String("keyStrength"), number(a.keyStrength));
        o.insert(QLatin1String("keyMargin"), number(a.keyMargin));
        o.insert(QLatin1String("keyAmbiguous"), a.keyAmbiguous);
        o.insert(QLatin1String("alternatives"), QJsonArray::fromStringList(a.alternatives));
        o.insert(QLatin1String("pitchClasses"), a.pitchClasses);
        o.insert(QLatin1String("chromaContrast"), number(a.chromaContrast));
        o.insert(QLatin1String("activeSeconds"), number(a.activeSeconds));
        putTuning(o, a.tuning);
    }
    return o;
}

// ---- reading ----

class Reader {
public:
    // The error text doubles as the failure flag. fail() builds a text that begins with a fixed
    // prefix, so a recorded failure cannot be empty.
    bool failed() const { return !error_.isEmpty(); }
    const QString& error() const { return error_; }

    std::optional<double> optionalNumber(const QJsonObject& o, const char* key) {
        return numberValue(o.value(QLatin1String(key)), key);
    }

    // `key` only names the value in a failure message.
    std::optional<double> numberValue(const QJsonValue& v, const char* key) {
        // Undefined is what QJsonObject::value returns for a missing key, so it means absent and
        // is no failure. Null is different: it passes all the type tests below and is reported as
        // not a number.
        if (v.isUndefined()) return std::nullopt;
        if (v.isDouble()) return v.toDouble();
        // Only the three spellings written by number() are accepted. Numeric text such as "120" is
        // not parsed and falls through to the failure.
        if (v.isString()) {
            const QString s = v.toString();
            if (s == QLatin1String("Infinity")) return std::numeric_limits<double>::infinity();
            if (s == QLatin1String("-Infinity")) return -std::numeric_limits<double>::infinity();
            if (s == QLatin1String("NaN")) return std::numeric_limits<double>::quiet_NaN();
        }
        fail(key, "is not a number");
        return std::nullopt;
    }
    // A missing field and a field of the wrong type both give 0.0 here; only the second leaves an
    // error behind. Callers can thus go on reading without checking each value.
    double number(const QJsonObject& o, const char* key) { return optionalNumber(o, key).value_or(0.0); }

    std::optional<double> nullableNumber(const QJsonObject& o, const char* key) {
        // Null has to be caught before optionalNumber, which would report it as a wrong type. A
        // missing key is undefined, not null, and becomes none in the second step.
        if (o.value(QLatin1String(key)).isNull()) return std::nullopt;
        return optionalNumber(o, key);
    }

    int count(const QJsonObject& o, const char* key) {
        const double v = number(o, key);
        // The range is tested before the cast, since converting a double outside the range of int
        // is undefined behaviour. 12.5 fails because its floor is 12, 3000000000 fails against the
        // upper limit, NaN fails because it is unequal to itself, and the infinities fail the
        // range tests.
        if (std::floor(v) != v || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
            fail(key, "is not a whole number");
            return 0;
        }
        return static_cast<int>(v);
    }

    std::optional<bool> optionalBool(const QJsonObject& o, const char* key) {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined()) return std::nullopt;
        if (v.isBool()) return v.toBool();
        fail(key, "is not a boolean");
        return std::nullopt;
    }
    bool boolean(const QJsonObject& o, const char* key) { return optionalBool(o, key).value_or(false); }

    std::optional<QString> optionalText(const QJsonObject& o, const char* key) {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined()) return std::nullopt;
        if (v.isString()) return v.toString();
        fail(key, "is not a text");
        return std::nullopt;
    }
    QString text(const QJsonObject& o, const char* key) { return optionalText(o, key).value_or(QString()); }

    // Keeps a missing list (none) apart from an empty one (an empty array). tempoSections needs
    // the difference; the other callers merge both with value_or.
    std::optional<QJsonArray> optionalArray(const QJsonObject& o, const char* key) {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined()) return std::nullopt;
        if (v.isArray()) return v.toArray();
        fail(key, "is not a list");
        return std::nullopt;
    }

    QStringList texts(const QJsonObject& o, const char* key) {
        QStringList list;
        for (const QJsonValue& v : optionalArray(o, key).value_or(QJsonArray())) {
            // The loop goes on after a bad entry and appends an empty string for it. That does no
            // harm, as the recorded failure makes analysisResultFromJson drop the whole record.
            if (!v.isString()) fail(key, "holds a value that is not a text");
            list << v.toString();
        }
        return list;
    }

    std::vector<double> numbers(const QJsonObject& o, const char* key) {
        std::vector<double> list;
        for (const QJsonValue& v : optionalArray(o, key).value_or(QJsonArray())) {
            // numberValue treats undefined as absent and reports nothing, so without this test
            // such an entry would silently turn into 0.0 in the list.
            if (v.isUndefined()) fail(key, "is not a number");
            list.push_back(numberValue(v, key).value_or(0.0));
        }
        return list;
    }

    // Calls `read` for every element, which must be an object.
    template <typename F>
    void objects(const QJsonArray& array, const char* key, F read) {
        // Stops at the first element that is not an object. Elements before it have already been
        // passed to `read`, so the caller's list may be partly filled when the failure is
        // recorded.
        for (const QJsonValue& v : array) {
            if (!v.isObject()) {
                fail(key, "holds a value that is not an object");
                return;
            }
            read(v.toObject());
        }
    }

    void fail(const char* key, const char* problem) {
        // Only the first problem is kept; later calls change nothing. The message therefore names
        // the earliest bad field in reading order, not in the order of the JSON text.
        if (error_.isEmpty())
            error_ = QStringLiteral("Invalid analysis record: %1 %2").arg(QLatin1String(key), QLatin1String(problem));
    }

private:
    QString error_;
};

std::vector<AnalysisIssue> readIssues(Reader& in, const QJsonObject& o, const char* key) {
    std::vector<AnalysisIssue> list;
    // A missing list counts as empty. The braces fill AnalysisIssue by position and are evaluated
    // from left to right, so a bad start is reported before a bad message.
    in.objects(in.optionalArray(o, key).value_or(QJsonArray()), key, [&](const QJsonObject& e) {
        list.push_back({in.number(e, "start"), in.text(e, "message"), in.optionalText(e, "profile")});
    });
    return list;
}

// Reads from the object it is given, which is either the whole record or one tonal segment, as
// putTuning wrote it.
TuningSummary readTuning(Reader& in, const QJsonObject& o) {
    return {in.number(o, "tuningFrequency"), in.nullableNumber(o, "tuningSpreadCents"),
            in.boolean(o, "tuningVariable")};
}

TonalSegment readSegment(Reader& in, const QJsonObject& o) {
    TonalSegment s{in.number(o, "start"), in.number(o, "end"), in.text(o, "key"), in.optionalText(o, "reason"),
                   std::nullopt};
    // A segment without reason was analysed and carries its own summary.
    if (!s.reason) {
        TonalSegmentAnalysis a;
        a.keyCandidate = in.text(o, "keyCandidate");
        a.keyAgreement = in.number(o, "keyAgreement");
        a.keyStrength = in.number(o, "keyStrength");
        a.keyMargin = in.number(o, "keyMargin");
        a.keyAmbiguous = in.boolean(o, "keyAmbiguous");
        a.alternatives = in.texts(o, "alternatives");
        // Goes through count(), so a fractional or too large number fails the read instead of
        // being cut to an int.
        a.pitchClasses = in.count(o, "pitchClasses");
        a.chromaContrast = in.number(o, "chromaContrast");
        a.activeSeconds = in.number(o, "activeSeconds");
        a.tuning = readTuning(in, o);
        s.analysis = std::move(a);
    }
    return s;
}

}  // namespace

// The key strings here and in analysisResultFromJson must be changed together. A misspelt key
// raises no error: a required field then reads as its zero value and an optional one as none.
QJsonObject toJson(const AnalysisResult& r) {
    QJsonObject o;
    o.insert(QLatin1String("bpm"), number(r.bpm));
    putOptional(o, "rawBpm", r.rawBpm);
    putOptional(o, "halfBpmJustified", r.halfBpmJustified);
    // The evidence is a nested object, left out as a whole when there is none. Its errors go
    // through number() because they may be infinite.
    if (r.tempoGridEvidence) {
        const TempoGridEvidence& e = *r.tempoGridEvidence;
        o.insert(QLatin1String("tempoGridEvidence"),
                 QJsonObject{{"sections", e.sections},
                             {"integer", number(e.integer)},
                             {"integerError", number(e.integerError)},
                             {"half", number(e.half)},
                             {"halfError", number(e.halfError)},
                             {"halfSupportingSections", e.halfSupportingSections}});
    }
    o.insert(QLatin1String("tempoConfidence"), number(r.tempoConfidence));
    o.insert(QLatin1String("spread"), number(r.spread));
    o.insert(QLatin1String("tempoOverallSpread"), number(r.tempoOverallSpread));
    o.insert(QLatin1String("tempoVariable"), r.tempoVariable);
    o.insert(QLatin1String("tempoSectionConsensus"), r.tempoSectionConsensus);
    o.insert(QLatin1String("tempoSectionAgreement"), number(r.tempoSectionAgreement));
    o.insert(QLatin1String("tempoSectionMatches"), r.tempoSectionMatches);
    o.insert(QLatin1String("tempoSectionCount"), r.tempoSectionCount);
    o.insert(QLatin1String("tempoOutlierCount"), r.tempoOutlierCount);
    // The list is optional as such: an empty list is written as [] and comes back as an empty
    // list, while no list writes no key and comes back as none.
    if (r.tempoSections) {
        QJsonArray sections;
        for (const TempoSectionResult& s : *r.tempoSections)
            sections.append(QJsonObject{{"bpm", number(s.bpm)},
                                        {"alignedBpm", number(s.alignedBpm)},
                                        {"confidence", number(s.confidence)},
                                        {"inlier", s.inlier},
                                        {"start", number(s.start)},
                                        {"end", number(s.end)}});
        o.insert(QLatin1String("tempoSections"), sections);
    }
    putOptional(o, "percivalBpm", r.percivalBpm);
    putOptional(o, "percivalRaw", r.percivalRaw);
    o.insert(QLatin1String("tempoConsensus"), r.tempoConsensus);
    putOptional(o, "tempoDifference", r.tempoDifference);
    o.insert(QLatin1String("tempoErrors"), QJsonArray::fromStringList(r.tempoErrors));
    o.insert(QLatin1String("segments"), r.segments);
    o.insert(QLatin1String("ticks"), numbers(r.ticks));
    if (r.fineTempo) {
        QJsonObject fine{{"bpm", number(r.fineTempo->bpm)},
                         {"strength", number(r.fineTempo->strength)},
                         {"beats", r.fineTempo->beats}};
        // Added to the inner object before that is inserted below. The insert stores the object's
        // value at that moment, so an offer put into `fine` afterwards would not reach the record.
        putOptional(fine, "offer", r.fineTempo->offer);
        o.insert(QLatin1String("fineTempo"), fine);
    }

    o.insert(QLatin1String("key"), r.key);
    o.insert(QLatin1String("keyCandidate"), r.keyCandidate);
    o.insert(QLatin1String("keyAgreement"), number(r.keyAgreement));
    o.insert(QLatin1String("keyStrength"), number(r.keyStrength));
    o.insert(QLatin1String("keyMargin"), number(r.keyMargin));
    o.insert(QLatin1String("keyAmbiguous"), r.keyAmbiguous);
    o.insert(QLatin1String("alternatives"), QJsonArray::fromStringList(r.alternatives));
    o.insert(QLatin1String("keyVariable"), r.keyVariable);
    // Unlike tempoSections, this list is not optional and is written even when empty.
    QJsonArray segments;
    for (const TonalSegment& s : r.tonalSegments) segments.append(segmentJson(s));
    o.insert(QLatin1String("tonalSegments"), segments);
    o.insert(QLatin1String("tonalErrors"), issues(r.tonalErrors));
    o.insert(QLatin1String("tonalCoverageSeconds"), number(r.tonalCoverageSeconds));

    // The result holds the three tuning values as separate fields, so they are gathered into a
    // temporary summary to share the format used by the segments.
    putTuning(o, TuningSummary{r.tuningFrequency, r.tuningSpreadCents, r.tuningVariable});
    o.insert(QLatin1String("tuningErrors"), issues(r.tuningErrors));

    putOptional(o, "essentiaKey", r.essentiaKey);
    putOptional(o, "keyFinderKey", r.keyFinderKey);
    putOptional(o, "keyFinderStatus", r.keyFinderStatus);
    putOptional(o, "keyFinderError", r.keyFinderError);
    putOptional(o, "keyConsensus", r.keyConsensus);
    putOptional(o, "keyConflict", r.keyConflict);
    return o;
}

// One Reader serves the whole record, and reading goes on after a bad field with its fallback
// value. If bpm is "fast" and tempoErrors is 5, the caller gets "Invalid analysis record: bpm is
// not a number", since bpm is read first.
Result<AnalysisResult> analysisResultFromJson(const QJsonObject& o) {
    Reader in;
    AnalysisResult r;
    r.bpm = in.number(o, "bpm");
    r.rawBpm = in.optionalNumber(o, "rawBpm");
    r.halfBpmJustified = in.optionalBool(o, "halfBpmJustified");
    const QJsonValue evidence = o.value(QLatin1String("tempoGridEvidence"));
    // Three cases: an object is read, a missing key leaves the evidence empty, and anything else,
    // null included, is a failure.
    if (evidence.isObject()) {
        const QJsonObject e = evidence.toObject();
        // The values are matched to the members by position. Swapping two numbers would still
        // compile and only show as wrong data, so keep this order in step with the struct.
        r.tempoGridEvidence = TempoGridEvidence{in.count(e, "sections"),   in.number(e, "integer"),
                                                in.number(e, "integerError"), in.number(e, "half"),
                                                in.number(e, "halfError"), in.count(e, "halfSupportingSections")};
    } else if (!evidence.isUndefined()) {
        in.fail("tempoGridEvidence", "is not an object");
    }
    r.tempoConfidence = in.number(o, "tempoConfidence");
    r.spread = in.number(o, "spread");
    r.tempoOverallSpread = in.number(o, "tempoOverallSpread");
    r.tempoVariable = in.boolean(o, "tempoVariable");
    r.tempoSectionConsensus = in.boolean(o, "tempoSectionConsensus");
    r.tempoSectionAgreement = in.number(o, "tempoSectionAgreement");
    r.tempoSectionMatches = in.count(o, "tempoSectionMatches");
    r.tempoSectionCount = in.count(o, "tempoSectionCount");
    r.tempoOutlierCount = in.count(o, "tempoOutlierCount");
    if (const auto sections = in.optionalArray(o, "tempoSections")) {
        // Creates the list before the elements are read: the lambda dereferences the optional, and
        // an empty JSON list must still give a present, empty list.
        r.tempoSections.emplace();
        in.objects(*sections, "tempoSections", [&](const QJsonObject& s) {
            r.tempoSections->push_back({in.number(s, "bpm"), in.number(s, "alignedBpm"), in.number(s, "confidence"),
                                        in.boolean(s, "inlier"), in.number(s, "start"), in.number(s, "end")});
        });
    }
    r.percivalBpm = in.optionalNumber(o, "percivalBpm");
    r.percivalRaw = in.optionalNumber(o, "percivalRaw");
    r.tempoConsensus = in.boolean(o, "tempoConsensus");
    r.tempoDifference = in.optionalNumber(o, "tempoDifference");
    r.tempoErrors = in.texts(o, "tempoErrors");
    r.segments = in.count(o, "segments");
    r.ticks = in.numbers(o, "ticks");
    const QJsonValue fine = o.value(QLatin1String("fineTempo"));
    // Follows the same three cases as tempoGridEvidence; the offer inside may be missing without
    // failing the read.
    if (fine.isObject()) {
        const QJsonObject f = fine.toObject();
        r.fineTempo = FineTempo{in.number(f, "bpm"), in.number(f, "strength"), in.count(f, "beats"),
                                in.optionalNumber(f, "offer")};
    } else if (!fine.isUndefined()) {
        in.fail("fineTempo", "is not an object");
    }

    r.key = in.text(o, "key");
    r.keyCandidate = in.text(o, "keyCandidate");
    r.keyAgreement = in.number(o, "keyAgreement");
    r.keyStrength = in.number(o, "keyStrength");
    r.keyMargin = in.number(o, "keyMargin");
    r.keyAmbiguous = in.boolean(o, "keyAmbiguous");
    r.alternatives = in.texts(o, "alternatives");
    r.keyVariable = in.boolean(o, "keyVariable");
    // The lambda passes the same Reader on to readSegment, so a bad field within a segment fails
    // the whole record too. The message names that field but not which segment it came from.
    in.objects(in.optionalArray(o, "tonalSegments").value_or(QJsonArray()), "tonalSegments",
               [&](const QJsonObject& s) { r.tonalSegments.push_back(readSegment(in, s)); });
    r.tonalErrors = readIssues(in, o, "tonalErrors");
    r.tonalCoverageSeconds = in.number(o, "tonalCoverageSeconds");

    const TuningSummary tuning = readTuning(in, o);
    r.tuningFrequency = tuning.tuningFrequency;
    r.tuningSpreadCents = tuning.tuningSpreadCents;
    r.tuningVariable = tuning.tuningVariable;
    r.tuningErrors = readIssues(in, o, "tuningErrors");

    r.essentiaKey = in.optionalText(o, "essentiaKey");
    r.keyFinderKey = in.optionalText(o, "keyFinderKey");
    r.keyFinderStatus = in.optionalText(o, "keyFinderStatus");
    r.keyFinderError = in.optionalText(o, "keyFinderError");
    r.keyConsensus = in.optionalBool(o, "keyConsensus");
    r.keyConflict = in.optionalBool(o, "keyConflict");

    // The single check for all reads above. It has to stay behind the last one, or a failure
    // recorded later would be lost and the record returned with fallback values.
    if (in.failed()) return Result<AnalysisResult>::failure(in.error());
    return r;
}

}  // namespace korvani
