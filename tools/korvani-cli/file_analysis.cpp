// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "file_analysis.h"

#include "core/analysis/analysis_result_json.h"
#include "jobs/analysis/progress_ranges.h"
#include "session/session.h"
#include "session/track_analysis_stage.h"

namespace korvani::cli {
namespace {

// Drives one file through a session and reports when it has settled. start() adds the file,
// session signals then lead to changed() and finish(), and finish() hands the object to the
// callback, after which line() can describe the result. The clock started in start() supplies the
// stage times, which stay at -1 for stages that were not seen.
double seconds(qint64 ms) { return static_cast<double>(ms) / 1000.0; }

}  // namespace

std::unique_ptr<AnalysisStage> windowAnalysisStage(int sectionThreads) {
    TrackAnalysisOptions options;
    if (sectionThreads > 0) options.analysis.body = standardAnalysisBody(sectionThreads);
    return std::make_unique<TrackAnalysisStage>(std::move(options));
}

FileAnalysis::FileAnalysis(QString path, std::unique_ptr<AnalysisStage> stage, double threshold,
                           std::function<void(FileAnalysis&)> settled)
    : path_(std::move(path)), threshold_(threshold), settled_(std::move(settled)),
      session_(std::make_unique<Session>(std::move(stage))) {
    connect(session_.get(), &Session::notice, this, [this](const QString& text) { refusal_ = text; });
    connect(session_.get(), &Session::trackChanged, this, [this] { changed(); });
    // Queued: a refused file empties the queue inside addFiles, and `settled` never runs
    // from start().
    connect(session_.get(), &Session::queueIdle, this, [this] { finish(); }, Qt::QueuedConnection);
}

// Defined here because the header only declares Session, and unique_ptr needs the complete type to
// delete it.
FileAnalysis::~FileAnalysis() = default;

void FileAnalysis::start() {
    // Started before the file is added, so the times include the import.
    clock_.start();
    session_->addFiles({SourceFile::fromPath(path_)});
    if (session_->tracks().empty()) return;  // refused: the queue's idle signal finishes
    // Sample 0 is detected when decoding ends, with the threshold the track holds by then.
    session_->select(session_->tracks().front().id);
    session_->setThreshold(threshold_);
}

const Track* FileAnalysis::track() const { return session_->tracks().empty() ? nullptr : &session_->tracks().front(); }

void FileAnalysis::changed() {
    const Track& track = session_->tracks().front();
    // Wall times of the stages, read off the track's progress: decoding ends at the hand-off
    // to analysis, the tonality stage starts with its first section.
    const double tonalityStart = kTonalityStageProgress.from * kAnalysisShareOfTrack;
    if (track.status == TrackStatus::Analyzing && analysisStartMs_ < 0) analysisStartMs_ = clock_.elapsed();
    // The first match wins, as the field is then no longer negative. The 1e-9 absorbs rounding in
    // the product above.
    if (track.status == TrackStatus::Analyzing && tonalStartMs_ < 0 && track.progress >= tonalityStart - 1e-9 &&
        track.progress < kKeyCheckTrackProgress.from)
        tonalStartMs_ = clock_.elapsed();
    if (track.status == TrackStatus::Ready || track.status == TrackStatus::Error) finish();
}

void FileAnalysis::finish() {
    // Both a settled track and the idle queue lead here. The flag is set before the callback, so a
    // call made during it returns at once.
    if (finished_) return;
    finished_ = true;
    endMs_ = clock_.elapsed();
    settled_(*this);
}

QJsonObject FileAnalysis::line(bool timing) const {
    QJsonObject line{{QStringLiteral("file"), path_}};
    const Track* found = track();
    // A refused file has no track, so its line ends here, without timing even if that was asked
    // for.
    if (found == nullptr) {
        line.insert(QStringLiteral("status"), QStringLiteral("error"));
        line.insert(QStringLiteral("message"), refusal_);
        return line;
    }
    const Track& track = *found;
    line.insert(QStringLiteral("status"), statusName(track.status));
    line.insert(QStringLiteral("message"), track.message);
    // A failed import may have no buffer, so the fields that read it are left out.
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
    if (timing) {
        QJsonObject times;
        // With analysis starting at 1200 ms, tonality at 3000 and the end at 4500, this gives
        // decode 1.2, tempo 1.8, tonal 1.5, analysis 3.3 and total 4.5 seconds. A stage that was
        // never seen leaves its entries out.
        if (analysisStartMs_ >= 0) {
            times.insert(QStringLiteral("decodeSeconds"), seconds(analysisStartMs_));
            if (tonalStartMs_ >= 0) {
                times.insert(QStringLiteral("tempoSeconds"), seconds(tonalStartMs_ - analysisStartMs_));
                times.insert(QStringLiteral("tonalAndCrossCheckSeconds"), seconds(endMs_ - tonalStartMs_));
            }
            times.insert(QStringLiteral("analysisSeconds"), seconds(endMs_ - analysisStartMs_));
        }
        times.insert(QStringLiteral("totalSeconds"), seconds(endMs_));
        line.insert(QStringLiteral("timing"), times);
    }
    return line;
}

}  // namespace korvani::cli
