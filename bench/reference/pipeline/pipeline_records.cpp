// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

// The two records of the whole-pipeline comparison, per input of essentia_side.js's output:
//   reference: essentia.js's raw detector outputs composed by our own decision code
//              (composeTonalStage, composeAnalysisResult), as the job composes its own;
//   ours:      the analysis job body on the same mono 44100 Hz file.
// Both are written with toJson, with the tempo status text a ready track would show.
//   reference_pipeline_records <essentia.json> <out.json> [--threads N] [--reference-only]
#include "core/analysis/analysis_record.h"
#include "core/analysis/analysis_result_json.h"
#include "ui/model/confidence.h"
#include "core/analysis/tonal_sections.h"
#include "core/analysis/tuning.h"
#include "jobs/analysis/analysis_job.h"
#include "signals.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <vector>

using namespace korvani;

namespace {

// Section and window bounds in the JSON are sample indices, and dividing by this rate gives
// seconds: sample 441000 becomes 10 s.
constexpr double kRate = 44100;

// JSON has no NaN: the reference side writes null for a value that was not finite.
double number(const QJsonValue& value) {
    return value.isDouble() ? value.toDouble() : std::numeric_limits<double>::quiet_NaN();
}

// A view of the samples from start up to but not including end. It copies nothing, so the signal
// must outlive it, and subspan does not check its bounds: 0 <= start <= end <= signal.size() has
// to hold already.
std::span<const float> slice(const std::vector<float>& signal, qint64 start, qint64 end) {
    return std::span<const float>(signal).subspan(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}

// Rebuilds the tempo stage's input from the stored outputs of both estimators. Each is handled on
// its own, so an error in one still leaves the other's value for that section, and segments counts
// failed sections as well.
TempoStageOutcome tempoOutcome(const QJsonArray& sections) {
    TempoStageOutcome out;
    out.segments = static_cast<int>(sections.size());
    for (const QJsonValue& value : sections) {
        const QJsonObject section = value.toObject();
        const double start = section[QStringLiteral("start")].toDouble() / kRate;
        const double end = section[QStringLiteral("end")].toDouble() / kRate;
        const QJsonObject beat = section[QStringLiteral("beat")].toObject();
        if (beat.contains(QStringLiteral("error"))) {
            out.tempoErrors << beat[QStringLiteral("error")].toString();
        } else {
            // The tempo and confidence go in unfiltered and may be NaN, unlike the second method's
            // tempo, which has to pass isValidTempo first.
            BeatTrackerSection b{.bpm = number(beat[QStringLiteral("bpm")]),
                                 .confidence = number(beat[QStringLiteral("confidence")]),
                                 .start = start,
                                 .end = end,
                                 .ticks = {}};
            // Stored ticks count from the start of their section and are shifted to track time
            // here: a tick at 0.5 s in a section starting at 10 s becomes 10.5 s.
            for (const QJsonValue& t : beat[QStringLiteral("ticks")].toArray()) b.ticks.push_back(start + t.toDouble());
            out.beatTracker.push_back(std::move(b));
        }
        const QJsonObject second = section[QStringLiteral("percival")].toObject();
        if (second.contains(QStringLiteral("error"))) {
            out.tempoErrors << second[QStringLiteral("error")].toString();
        } else if (const double bpm = number(second[QStringLiteral("bpm")]); isValidTempo(bpm)) {
            // A tempo that is neither an error nor valid adds nothing to either list, so
            // secondMethod can hold fewer entries than there are sections.
            out.secondMethod.push_back({bpm, start, end});
        }
    }
    return out;
}

struct TonalComposition {
    std::vector<TonalSectionOutcome> sections;
    int referenceMismatches = 0;  // sections where the reference side chose another reference pitch
};

// Turns the stored tonal sections into outcomes, in their order. Activity is not taken from the
// JSON but measured on the signal, which therefore has to be the very one the stored sample
// positions refer to.
TonalComposition tonalOutcomes(const QJsonArray& sections, const std::vector<float>& signal) {
    TonalComposition out;
    for (const QJsonValue& value : sections) {
        const QJsonObject section = value.toObject();
        const qint64 start = static_cast<qint64>(section[QStringLiteral("start")].toDouble());
        const qint64 end = static_cast<qint64>(section[QStringLiteral("end")].toDouble());
        TonalSectionOutcome o;
        o.start = static_cast<double>(start) / kRate;
        o.end = static_cast<double>(end) / kRate;
        // Measured before the silence test, so silent sections carry it too. Further down it is
        // also handed to each key estimate of the section.
        o.activeSeconds = activeDuration(slice(signal, start, end));
        // A silent section ends here: its windows and keys are not read, and it cannot count as a
        // reference mismatch.
        if (section[QStringLiteral("silent")].toBool()) {
            o.kind = TonalSectionOutcome::Kind::Silent;
            out.sections.push_back(std::move(o));
            continue;
        }
        for (const QJsonValue& w : section[QStringLiteral("windows")].toArray()) {
            const QJsonObject window = w.toObject();
            const qint64 ws = static_cast<qint64>(window[QStringLiteral("start")].toDouble());
            const qint64 we = static_cast<qint64>(window[QStringLiteral("end")].toDouble());
            if (window.contains(QStringLiteral("error"))) {
                // A failed window is noted with its start in seconds and gives no measurement,
                // while the remaining windows still count.
                o.tuningIssues.push_back({static_cast<double>(ws) / kRate, window[QStringLiteral("error")].toString(), std::nullopt});
                continue;
            }
            // The narrow and the wide estimate are each finalised as a list of one, then reduced
            // to a single value for the window.
            const double measured = consistentTuning(finalTuning({number(window[QStringLiteral("narrow")])}),
                                                     finalTuning({number(window[QStringLiteral("wide")])}));
            // A result of 0 stands for no usable tuning and is left out. The others are paired
            // with the active time of their own window, not of the whole section.
            if (measured != 0) o.tuningMeasurements.push_back({measured, activeDuration(slice(signal, ws, we))});
        }
        const double reference = referencePitch(summarizeTuning(o.tuningMeasurements));
        // Our pitch is derived again from the window measurements and compared with the stored
        // one, with 1e-6 allowed for rounding. A difference is only counted; the section's stored
        // chroma and keys are still used.
        if (std::abs(reference - section[QStringLiteral("reference")].toDouble()) > 1e-6) ++out.referenceMismatches;
        // Tested after the windows, so a section whose chroma failed keeps its tuning measurements
        // and issues but gets no key estimates.
        if (section.contains(QStringLiteral("chromaError"))) {
            o.kind = TonalSectionOutcome::Kind::ChromaFailed;
            o.chromaError = section[QStringLiteral("chromaError")].toString();
            out.sections.push_back(std::move(o));
            continue;
        }
        // Without an array the outcome's chroma is left unset. With one, exactly chroma.size()
        // values are read: missing or null entries become 0, and surplus ones are ignored.
        if (section[QStringLiteral("chroma")].isArray()) {
            const QJsonArray values = section[QStringLiteral("chroma")].toArray();
            Chroma chroma{};
            for (std::size_t i = 0; i < chroma.size(); ++i) chroma[i] = values.at(static_cast<qsizetype>(i)).toDouble();
            o.chroma = chroma;
        }
        // Profiles are independent: one that failed becomes an issue under its name, and the
        // others still give estimates.
        for (const QJsonValue& k : section[QStringLiteral("keys")].toArray()) {
            const QJsonObject key = k.toObject();
            const QString profile = key[QStringLiteral("profile")].toString();
            if (key.contains(QStringLiteral("error"))) {
                o.keyIssues.push_back({o.start, key[QStringLiteral("error")].toString(), profile});
                continue;
            }
            o.estimates.push_back({key[QStringLiteral("key")].toString(), key[QStringLiteral("scale")].toString(),
                                   number(key[QStringLiteral("strength")]), o.activeSeconds, QString()});
        }
        out.sections.push_back(std::move(o));
    }
    return out;
}

QString readyTempoStatus(const AnalysisResult& result) {
    TrackAnalysisView view;
    view.phase = TrackAnalysisView::Phase::Ready;
    // The view only points at the result, which is enough because it is gone when this function
    // returns.
    view.result = &result;
    return tempoStatus(view);
}

// Runs the job body on this thread and returns its record, or its error text.
Result<AnalysisResult> ourRecord(std::vector<float> signal, int threads) {
    Result<AnalysisResult> out = Error{QStringLiteral("the analysis sent no result")};
    // The callback writes to a local by reference, so the body must deliver its messages before it
    // returns. Other message types are ignored, and if several results or errors arrive, the last
    // one stands.
    standardAnalysisBody(threads)(std::move(signal), {}, [&out](const AnalysisJobMessage& message) {
        if (message.type == AnalysisJobMessage::Type::Result) out = *message.result;
        if (message.type == AnalysisJobMessage::Type::Error) out = Error{message.message};
    });
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: %s <essentia.json> <out.json> [--threads N] [--reference-only]\n", argv[0]);
        return 2;
    }
    const int threadsAt = static_cast<int>(args.indexOf(QStringLiteral("--threads")));
    // indexOf gives -1 when the option is absent. In that case, or when no value follows it, one
    // thread is used.
    const int threads = threadsAt > 0 && threadsAt + 1 < args.size() ? args.at(threadsAt + 1).toInt() : 1;
    const bool referenceOnly = args.contains(QStringLiteral("--reference-only"));

    QFile in(args.at(1));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(args.at(1)));
        return 2;
    }
    const QJsonObject reference = QJsonDocument::fromJson(in.readAll()).object();

    QJsonArray records;
    for (const QJsonValue& value : reference[QStringLiteral("results")].toArray()) {
        const QJsonObject input = value.toObject();
        const QString file = input[QStringLiteral("file")].toString();
        std::optional<std::vector<float>> read = bench::readF32(file.toStdString());
        if (!read) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(file));
            return 1;
        }
        std::vector<float> signal = std::move(*read);
        // The stored bounds index into this signal, so a file of another length would shift the
        // sections or make slice run past the end.
        if (static_cast<double>(signal.size()) != input[QStringLiteral("length")].toDouble()) {
            std::fprintf(stderr, "%s: length differs from the reference side's\n", qPrintable(input[QStringLiteral("name")].toString()));
            return 1;
        }
        const TempoStageOutcome tempo = tempoOutcome(input[QStringLiteral("tempo")].toArray());
        const TonalComposition tonal = tonalOutcomes(input[QStringLiteral("tonal")].toArray(), signal);
        // Composed while the signal is still whole, since its size gives the track duration here
        // and the job takes the samples over further down.
        const AnalysisResult composed = composeAnalysisResult(
            tempo, composeTonalStage(tonal.sections, static_cast<double>(signal.size()) / kRate));

        QJsonObject record{{"name", input[QStringLiteral("name")]},
                           {"referenceSeconds", input[QStringLiteral("seconds")]},
                           {"referencePitchMismatches", tonal.referenceMismatches},
                           {"reference", toJson(composed)},
                           {"referenceTempoStatus", readyTempoStatus(composed)}};
        if (!referenceOnly) {
            QElapsedTimer timer;
            timer.start();
            // The last use of the signal, which is moved into the job. The timer covers this call
            // alone, not reading the file or composing the reference.
            const Result<AnalysisResult> ours = ourRecord(std::move(signal), threads);
            record[QStringLiteral("oursSeconds")] = static_cast<double>(timer.nsecsElapsed()) / 1e9;
            // A failed job does not stop the run: its text is stored in place of the result,
            // beside the time it took.
            if (ours) {
                record[QStringLiteral("ours")] = toJson(*ours);
                record[QStringLiteral("oursTempoStatus")] = readyTempoStatus(*ours);
            } else {
                record[QStringLiteral("oursError")] = ours.message();
            }
        }
        records.append(record);
    }
    // Opened only after all inputs are done, so an early return leaves an existing output file
    // untouched. Exit code 2 means wrong usage or a command-line file that would not open, 1 a
    // problem with an input signal.
    QFile out(args.at(2));
    if (!out.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(args.at(2)));
        return 2;
    }
    out.write(QJsonDocument(QJsonObject{{"records", records}}).toJson(QJsonDocument::Compact));
    return 0;
}
