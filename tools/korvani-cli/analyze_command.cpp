// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "analyze_command.h"

#include "session/session.h"
#include "session/track_analysis_stage.h"
#include "core/analysis/analysis_result_json.h"
#include "jobs/analysis/progress_ranges.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>

namespace korvani::cli {

namespace {

// Turns each file into one JSON line by running it through a session of its own and waiting in a
// local event loop until its track is ready or failed. The options are parsed completely before
// the first file is opened, so a usage error yields no partial output. A single clock, started
// just before the import, supplies every time, and the stage marks are milliseconds on it.
double secondsSince(const QElapsedTimer& clock, qint64 fromMs) { return static_cast<double>(clock.elapsed() - fromMs) / 1000.0; }

QJsonObject analyzeFile(const QString& path, double threshold, bool timing) {
    // A session per file, so the session's track and memory limits apply to each file alone.
    Session session(std::make_unique<TrackAnalysisStage>());
    // Holds the latest notice of the session, which becomes the message when the file is not taken
    // in.
    QString refusal;
    QObject::connect(&session, &Session::notice, [&](const QString& text) { refusal = text; });

    QJsonObject line{{QStringLiteral("file"), path}};
    QElapsedTimer clock;
    clock.start();
    session.addFiles({SourceFile::fromPath(path)});
    if (session.tracks().empty()) {
        line.insert(QStringLiteral("status"), QStringLiteral("error"));
        line.insert(QStringLiteral("message"), refusal);
        return line;
    }
    // Sample 0 is detected when decoding ends, with the threshold the track holds by then.
    session.select(session.tracks().front().id);
    // Set before the event loop below runs.
    session.setThreshold(threshold);

    // Wall times of the stages, read off the track's progress: decoding ends at the hand-off
    // to analysis, the tonality stage starts with its first section.
    const double tonalityStart = kTonalityStageProgress.from * kAnalysisShareOfTrack;
    // -1 means the stage was not seen to start, and its times are then left out of the output.
    qint64 analysisStartMs = -1, tonalStartMs = -1;
    const auto settled = [&] {
        const TrackStatus status = session.tracks().front().status;
        return status == TrackStatus::Ready || status == TrackStatus::Error;
    };
    QEventLoop loop;
    // Each mark is taken once, on the first change that qualifies. The small tolerance absorbs
    // rounding in the product above, and the upper bound keeps progress that already belongs to
    // the key check from being taken for the start of the tonality stage.
    QObject::connect(&session, &Session::trackChanged, &loop, [&] {
        const Track& track = session.tracks().front();
        if (track.status == TrackStatus::Analyzing && analysisStartMs < 0) analysisStartMs = clock.elapsed();
        if (track.status == TrackStatus::Analyzing && tonalStartMs < 0 && track.progress >= tonalityStart - 1e-9 &&
            track.progress < kKeyCheckTrackProgress.from)
            tonalStartMs = clock.elapsed();
        if (settled()) loop.quit();
    });
    // Also ends the wait when the queue runs dry without the track having settled.
    QObject::connect(&session, &Session::queueIdle, &loop, &QEventLoop::quit);
    // A track that settled before this point may send no further signal, and the loop would then
    // never quit.
    if (!settled()) loop.exec();

    const Track& track = session.tracks().front();
    line.insert(QStringLiteral("status"), statusName(track.status));
    line.insert(QStringLiteral("message"), track.message);
    // A track that failed before decoding has no buffer to read, so its line stops at status and
    // message.
    if (track.hasAudio()) {
        line.insert(QStringLiteral("format"), track.format);
        line.insert(QStringLiteral("sampleRate"), track.buffer->sampleRate);
        line.insert(QStringLiteral("channels"), track.buffer->channelCount());
        line.insert(QStringLiteral("frames"), static_cast<qint64>(track.buffer->frames()));
        line.insert(QStringLiteral("start"), static_cast<qint64>(track.start));
        line.insert(QStringLiteral("silent"), track.silent);
        line.insert(QStringLiteral("bpm"), track.bpm);
        line.insert(QStringLiteral("key"), track.key);
        if (track.result) line.insert(QStringLiteral("result"), toJson(*track.result));
    }
    // With analysis starting at 1500 ms, tonality at 4000 ms and the clock now at 9000 ms, this
    // gives decode 1.5, tempo 2.5, tonal and cross-check 5.0, analysis 7.5 and total 9.0 seconds.
    // Analysis therefore includes the two entries before it and is not to be added to them.
    if (timing) {
        QJsonObject times;
        if (analysisStartMs >= 0) {
            times.insert(QStringLiteral("decodeSeconds"), static_cast<double>(analysisStartMs) / 1000.0);
            if (tonalStartMs >= 0) {
                times.insert(QStringLiteral("tempoSeconds"), static_cast<double>(tonalStartMs - analysisStartMs) / 1000.0);
                times.insert(QStringLiteral("tonalAndCrossCheckSeconds"), secondsSince(clock, tonalStartMs));
            }
            times.insert(QStringLiteral("analysisSeconds"), secondsSince(clock, analysisStartMs));
        }
        times.insert(QStringLiteral("totalSeconds"), secondsSince(clock, 0));
        line.insert(QStringLiteral("timing"), times);
    }
    return line;
}

}  // namespace

int runAnalyze(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    double threshold = -60.0;
    bool timing = false;
    QStringList files;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--threshold")) {
            bool ok = false;
            // Consumes the value, so "-60" is not taken for a file. A missing value leaves ok
            // false and ends in the same error as one that is no number.
            threshold = i + 1 < arguments.size() ? arguments[++i].toDouble(&ok) : 0.0;
            if (!ok || (threshold != -72.0 && threshold != -60.0 && threshold != -48.0)) {
                err << "korvani-cli analyze: --threshold takes -72, -60 or -48\n";
                return 2;
            }
        } else if (argument == QLatin1String("--timing")) {
            timing = true;
        } else if (argument.startsWith(QLatin1String("--"))) {
            err << "korvani-cli analyze: unknown option " << argument << "\n";
            return 2;
        } else {
            // Whatever lacks a leading "--" counts as a file, even "-x". Options may follow the
            // files and still apply to all of them.
            files << argument;
        }
    }
    if (files.isEmpty()) {
        err << "korvani-cli analyze: no files given\n";
        return 2;
    }
    for (const QString& file : files) {
        out << QJsonDocument(analyzeFile(file, threshold, timing)).toJson(QJsonDocument::Compact) << "\n";
        // Hands each line on as soon as its file is done, so a reader need not wait for the whole
        // run.
        out.flush();
    }
    return 0;
}

}  // namespace korvani::cli
