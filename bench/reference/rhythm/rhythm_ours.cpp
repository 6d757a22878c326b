// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

// Our side of the rhythm comparison: the same measurements as essentia_side.js on the
// sections of a manifest, written as JSON in the same shape.
//   reference_rhythm_ours <manifest.json> <out.json>
//   reference_rhythm_ours --candidates <file.f32>   (the five candidate tick sequences)
#include "dsp/rhythm/beat_tracker_multi_feature.h"
#include "dsp/rhythm/percival_bpm_estimator.h"
#include "dsp/rhythm/rhythm_extractor.h"
#include "signals.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <cstring>
#include <vector>

using namespace korvani::dsp;

namespace {

// The extractor sees only the section's samples, so its ticks count from the section's start, not
// the track's. Floats are widened because JSON numbers are doubles.
QJsonObject beatJson(std::span<const float> samples) {
    const Rhythm r = rhythmExtractor(samples, {.minTempo = 40, .maxTempo = 240});
    QJsonArray ticks;
    for (float t : r.ticks) ticks.append(static_cast<double>(t));
    return {{"bpm", static_cast<double>(r.bpm)}, {"confidence", static_cast<double>(r.confidence)}, {"ticks", ticks}};
}

// The tempo limits of 40 and 240 match those in beatJson, so both estimators search the same
// range. The samples must be at 44100 Hz, as the rate is fixed here.
QJsonObject percivalJson(std::span<const float> samples) {
    const float bpm = percivalBpmEstimator(
        samples, {.frameSize = 1024, .frameSizeOss = 2048, .hopSize = 128, .hopSizeOss = 128, .maxBpm = 240, .minBpm = 40, .sampleRate = 44100});
    return {{"bpm", static_cast<double>(bpm)}};
}

}  // namespace

// Runs on the whole file rather than on manifest sections, and prints one line per sequence: its
// name, the number of ticks and their times.
int printCandidates(const char* path) {
    const auto signal = korvani::bench::readF32(path);
    if (!signal) {
        std::fprintf(stderr, "cannot read %s\n", path);
        return 1;
    }
    // Names are matched to sequences by position alone, so this order and count must follow what
    // beatCandidates returns.
    const char* names[] = {"complex", "rms", "melflux", "beat_emphasis", "infogain"};
    int i = 0;
    for (const auto& ticks : beatCandidates(*signal, {.minTempo = 40, .maxTempo = 240})) {
        std::printf("%s %zu:", names[i++], ticks.size());
        for (float t : ticks) std::printf(" %.4f", static_cast<double>(t));
        std::printf("\n");
    }
    return 0;
}

int main(int argc, char** argv) {
    // Tested before the general case because it has three arguments as well: otherwise
    // "--candidates" would be opened as the manifest and the audio file taken as the output path.
    if (argc == 3 && std::strcmp(argv[1], "--candidates") == 0) return printCandidates(argv[2]);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <manifest.json> <out.json>\n", argv[0]);
        return 2;
    }
    QFile manifestFile(QString::fromLocal8Bit(argv[1]));
    if (!manifestFile.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const QJsonObject manifest = QJsonDocument::fromJson(manifestFile.readAll()).object();

    QJsonArray results;
    // Totals over all sections: seconds of audio analysed and time spent on it. Their quotient is
    // the speed, so 300 s of audio in 6 s is 50 times real time.
    double seconds = 0;
    qint64 nanoseconds = 0;
    for (const QJsonValue& inputValue : manifest.value(QStringLiteral("inputs")).toArray()) {
        const QJsonObject input = inputValue.toObject();
        const QString file = input.value(QStringLiteral("file")).toString();
        // Read once per input and used for all its sections, outside the timed part.
        const auto signal = korvani::bench::readF32(file.toStdString());
        if (!signal) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(file));
            return 1;
        }
        for (const QJsonValue& sectionValue : input.value(QStringLiteral("sections")).toArray()) {
            const QJsonArray range = sectionValue.toArray();
            const qint64 start = range.at(0).toInteger();
            const qint64 end = range.at(1).toInteger();
            const auto samples = korvani::bench::samplesBetween(*signal, start, end);
            // One bad range ends the whole run before anything is written, so the output never
            // covers just part of the manifest.
            if (!samples) {
                std::fprintf(stderr, "%s: samples %lld to %lld are outside the signal\n", qPrintable(file),
                             static_cast<long long>(start), static_cast<long long>(end));
                return 1;
            }
            // Counts section lengths, not file lengths, so overlapping sections count twice:
            // 441000 samples add 10 s.
            seconds += static_cast<double>(samples->size()) / 44100.0;
            QElapsedTimer timer;
            // Started afresh for each section, after its samples have been picked out, so only the
            // two estimators and the building of their JSON are timed.
            timer.start();
            const QJsonObject beat = beatJson(*samples);
            const QJsonObject percival = percivalJson(*samples);
            nanoseconds += timer.nsecsElapsed();
            // The bounds stay sample indices as in the manifest, whereas the ticks inside beat are
            // seconds from start.
            results.append(QJsonObject{{"name", input.value(QStringLiteral("name"))},
                                       {"start", start},
                                       {"end", end},
                                       {"beat", beat},
                                       {"percival", percival}});
        }
    }
    QFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    out.write(QJsonDocument(QJsonObject{{"results", results}, {"seconds", seconds}, {"elapsed", static_cast<double>(nanoseconds) / 1e9}})
                  .toJson(QJsonDocument::Compact));
    return 0;
}
