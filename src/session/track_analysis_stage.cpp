// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "session/track_analysis_stage.h"

#include "core/audio/mono_fold_down.h"
#include "core/base/rounding.h"
#include "core/analysis/merge.h"
#include "jobs/analysis/analysis_texts.h"
#include "jobs/analysis/progress_ranges.h"
#include "jobs/runtime/job.h"
#include "jobs/runtime/reply_link.h"
#include "media/analysis_resampler.h"
#include "session/session_texts.h"

#include <QMetaObject>

#include <algorithm>

namespace korvani {
namespace {


KeyCrossCheckAnswer answerRecord(const Result<QString>& key) {
    if (!key) return {QStringLiteral("error"), QString(), key.message()};
    if (key->isEmpty()) return {QStringLiteral("unknown"), QString(), QString()};
    return {QStringLiteral("ok"), *key, QString()};
}

// The mono 44100 Hz signal of the analysis job. A mono track at another rate is resampled
// straight from its channel: folding it down first would only add a full copy.
Result<std::vector<float>> prepareForAnalysis(const DecodedAudio& audio) {
    if (audio.channelCount() == 1 && audio.sampleRate != kAnalysisRate)
        return resampleForAnalysis(ChannelView(audio.channels.front()), audio.sampleRate);
    return resampleForAnalysis(foldDownToMono(audio.views()), audio.sampleRate);
}

}  // namespace

struct TrackAnalysisStage::Run {
    AnalysisRequest request;
    Callbacks callbacks;
    double progress = 0;  // what the track shows now
    std::unique_ptr<AnalysisRun> analysis;
    std::unique_ptr<KeyFinderRun> keyCheck;
    std::optional<AnalysisResult> record;
    std::optional<Result<QString>> crossCheck;
    JobHandle preparation;
    bool finished = false;

    // A run that nobody waits for any more (a newer one replaced it, or the stage is going)
    // lets its preparation stop; its analysis and cross-check stop as they are destroyed.
    ~Run() { preparation.requestStop(); }
};

TrackAnalysisStage::TrackAnalysisStage(TrackAnalysisOptions options)
    : options_(std::move(options)), link_(ReplyLink::to(this)) {
    if (!options_.launchPreparation) options_.launchPreparation = startJob;
}

TrackAnalysisStage::~TrackAnalysisStage() { link_->drop(); }

void TrackAnalysisStage::start(const AnalysisRequest& request, Callbacks callbacks) {
    auto run = std::make_shared<Run>();
    run->request = request;
    run->callbacks = std::move(callbacks);
    run_ = run;

    if (request.silent || !request.audio) {
        // No job is started; the answer still comes from the event loop, never from inside start().
        QMetaObject::invokeMethod(this, [this, run] { finish(run, AnalysisFailure{texts::notEnoughSignal()}); },
                                  Qt::QueuedConnection);
        return;
    }

    // Folding and resampling 20 minutes of 96 kHz audio takes seconds: not on this thread.
    std::weak_ptr<Run> weak = run;
    const Result<JobHandle> launched = options_.launchPreparation([link = link_, stage = this, weak, audio = request.audio](std::stop_token stop) {
        if (stop.stop_requested()) return;
        Result<std::vector<float>> mono = prepareForAnalysis(*audio);
        if (stop.stop_requested()) return;
        link->post([stage, weak, mono = std::move(mono)]() mutable {
            if (auto run = weak.lock()) stage->prepared(run, std::move(mono));
        });
    });
    if (!launched) {
        const QString text = launched.message().isEmpty() ? texts::analysisNotStarted() : launched.message();
        QMetaObject::invokeMethod(this, [this, run, text] { finish(run, AnalysisFailure{text}); }, Qt::QueuedConnection);
        return;
    }
    run->preparation = *launched;
}

void TrackAnalysisStage::prepared(const std::shared_ptr<Run>& run, Result<std::vector<float>> mono44100) {
    if (run != run_ || run->finished) return;
    if (!mono44100) return finish(run, AnalysisFailure{mono44100.message()});

    std::weak_ptr<Run> weak = run;
    // Result's operator* is const: moving through it would copy the whole signal here, on
    // the interface thread, and hold it twice.
    run->analysis = analyze(
        std::move(mono44100).value(),
        [weak](double value, const QString& label) {
            auto run = weak.lock();
            if (!run || run->finished) return;
            // Replaces whatever the cross-check showed: the two report interleaved.
            run->progress = value * kAnalysisShareOfTrack;
            run->callbacks.progress(run->progress, label);
        },
        [this, weak](Result<AnalysisResult> result) {
            if (auto run = weak.lock()) analysisFinished(run, std::move(result));
        },
        options_.analysis);

    // The cross-check reads the decoded channels at the track's own rate; `request.audio`
    // keeps them alive for as long as the run exists.
    run->keyCheck = analyzeKeyFinder(
        run->request.audio->views(), run->request.audio->sampleRate,
        [weak](double fraction) {
            auto run = weak.lock();
            if (!run || run->finished) return;
            run->progress = std::max(run->progress, kKeyCheckTrackProgress.from +
                                                        (kKeyCheckTrackProgress.to - kKeyCheckTrackProgress.from) * fraction);
            run->callbacks.progress(run->progress, texts::crossCheckingKey());
        },
        [this, weak](Result<QString> key) {
            if (auto run = weak.lock()) keyCheckFinished(run, std::move(key));
        },
        options_.keyFinder);
}

void TrackAnalysisStage::analysisFinished(const std::shared_ptr<Run>& run, Result<AnalysisResult> result) {
    if (run->finished) return;
    if (!result) return finish(run, AnalysisFailure{result.message()});
    run->record = std::move(result).value();
    if (run->crossCheck) keyCheckFinished(run, std::move(*run->crossCheck));
}

void TrackAnalysisStage::keyCheckFinished(const std::shared_ptr<Run>& run, Result<QString> key) {
    if (run->finished) return;
    if (!run->record) {
        run->crossCheck = std::move(key);  // waits for the analysis
        return;
    }
    AnalysisResult merged = mergeKeyAnalysis(*run->record, answerRecord(key));
    AnalysisSuccess success;
    success.bpm = static_cast<double>(roundToHundredths(merged.bpm)) / 100.0;
    success.key = merged.key;
    success.result = std::move(merged);
    finish(run, std::move(success));
}

void TrackAnalysisStage::finish(const std::shared_ptr<Run>& run, AnalysisOutcome outcome) {
    if (run != run_ || run->finished) return;
    run->finished = true;
    Callbacks callbacks = std::move(run->callbacks);
    // Either run may be the caller of this very callback: end them from the event loop.
    if (run->analysis) run->analysis.release()->deleteLater();
    if (run->keyCheck) run->keyCheck.release()->deleteLater();
    run_.reset();
    if (callbacks.finished) callbacks.finished(std::move(outcome));
}

}  // namespace korvani
