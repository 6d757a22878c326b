// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

// Our side of the tonal comparison: the same measurements as essentia_side.js on the
// sections of a manifest, written as JSON in the same shape.
#include "dsp/tonal/key_extractor.h"
#include "dsp/tonal/section_chroma.h"
#include "dsp/tonal/tuning_frequency_extractor.h"
#include "signals.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <string_view>
#include <vector>

using namespace korvani;
using namespace korvani::dsp;

namespace {

// main reads a manifest of inputs and sections, cuts each section out of its signal and passes the
// samples to helpers that turn chroma, key and tuning measurements into JSON. A std::exception
// thrown by a measurement stays inside its helper and becomes null, an error object or 0.0, so the
// remaining sections still run. An unreadable signal or a range outside it ends the run with
// status 1 before the output file is opened. Results gather in memory and are written as one
// document at the end.
QJsonValue chromaJson(std::span<const float> samples, double reference) {
    std::optional<Chroma> chroma;
    try {
        chroma = sectionChroma(samples, reference);
    } catch (const std::exception&) {
    }
    // A throw leaves chroma unset, so the section keeps its place in the output with a null
    // chroma.
    if (!chroma) return QJsonValue::Null;
    QJsonArray values;
    for (double v : *chroma) values.append(v);
    return values;
}

// Runs one key detector, built afresh for each call so that only the profile differs between the
// entries of a section. On failure the object holds just "error", so a reader has to look for that
// before "key", "scale" or "strength".
QJsonObject keyJson(std::span<const float> samples, double reference, KeyProfile profile) {
    KeyExtractorParams params;
    params.hopSize = 2048;
    params.hpcpSize = 36;
    params.profile = profile;
    params.tuningFrequency = reference;
    try {
        const KeyResult key = KeyExtractor(params).compute(samples);
        return {{"key", QString::fromStdString(key.key)}, {"scale", QString::fromStdString(key.scale)}, {"strength", key.strength}};
    } catch (const std::exception& e) {
        return {{"error", QString::fromLocal8Bit(e.what())}};
    }
}

// Reduces the extractor's series to its last value. An empty series and an exception both give
// 0.0, so the output does not tell them apart.
double finalTuningOf(std::span<const float> samples, int frameSize) {
    try {
        // The hop stays at 2048 whatever the frame size: a 16384 frame advances by an eighth of
        // its length, a 32768 frame by a sixteenth.
        const auto values = tuningFrequencyExtractor(samples, {.frameSize = frameSize, .hopSize = 2048});
        return values.empty() ? 0.0 : values.back();
    } catch (const std::exception&) {
        return 0.0;
    }
}

// Returns the exit status as well as printing, so main can report and leave its nested loops in
// one statement.
int outsideSignal(const QString& file, qint64 start, qint64 end) {
    std::fprintf(stderr, "%s: samples %lld to %lld are outside the signal\n", qPrintable(file),
                 static_cast<long long>(start), static_cast<long long>(end));
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <manifest.json> <out.json>\n", argv[0]);
        return 2;
    }
    QFile manifestFile(QString::fromLocal8Bit(argv[1]));
    if (!manifestFile.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 2;
    }
    // Text that does not parse as JSON yields an empty object, so the loop below runs zero times
    // and "sections" is written as an empty array.
    const QJsonObject manifest = QJsonDocument::fromJson(manifestFile.readAll()).object();

    QElapsedTimer timer;
    timer.start();
    QJsonArray results;
    for (const QJsonValue& inputValue : manifest[QStringLiteral("inputs")].toArray()) {
        const QJsonObject input = inputValue.toObject();
        const QString file = input[QStringLiteral("file")].toString();
        const auto signal = bench::readF32(file.toStdString());
        if (!signal) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(file));
            return 1;
        }
        // The span only borrows the samples that signal owns, so it and the slices cut from it
        // must not outlive this pass of the loop.
        const std::span<const float> all(*signal);
        for (const QJsonValue& sectionValue : input[QStringLiteral("sections")].toArray()) {
            const QJsonObject section = sectionValue.toObject();
            const qint64 start = section[QStringLiteral("start")].toInteger();
            const qint64 end = section[QStringLiteral("end")].toInteger();
            const double reference = section[QStringLiteral("reference")].toDouble();
            const auto samples = bench::samplesBetween(all, start, end);
            if (!samples) return outsideSignal(file, start, end);

            QJsonObject out{{"input", input[QStringLiteral("name")]},
                            {"start", start},
                            {"end", end},
                            {"reference", reference}};
            out[QStringLiteral("chroma")] = chromaJson(*samples, reference);
            QJsonObject keys;
            for (const KeyProfile profile : kKeyProfiles) {
                const std::string_view name = keyProfileName(profile);
                // A string_view need not end in a null character, so the length is passed along
                // with the pointer.
                keys[QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()))] = keyJson(*samples, reference, profile);
            }
            out[QStringLiteral("keys")] = keys;
            QJsonArray tuning;
            for (const QJsonValue& w : section[QStringLiteral("windows")].toArray()) {
                const qint64 ws = w.toArray()[0].toInteger();
                const qint64 we = w.toArray()[1].toInteger();
                // Window positions count from the start of the whole signal, not of the section,
                // hence the slice from all instead of samples.
                const auto window = bench::samplesBetween(all, ws, we);
                if (!window) return outsideSignal(file, ws, we);
                tuning.append(QJsonObject{{"start", ws},
                                          {"narrow", finalTuningOf(*window, 16384)},
                                          {"wide", finalTuningOf(*window, 32768)}});
            }
            out[QStringLiteral("tuning")] = tuning;
            results.append(out);
        }
    }
    const QJsonObject document{{"side", "korvani"},
                               {"seconds", static_cast<double>(timer.nsecsElapsed()) / 1e9},
                               {"sections", results}};
    QFile outFile(QString::fromLocal8Bit(argv[2]));
    if (!outFile.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 2;
    }
    outFile.write(QJsonDocument(document).toJson(QJsonDocument::Compact));
    return 0;
}
