// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "session/session.h"

#include "core/audio/audio_extension.h"
#include "core/audio/detect_start.h"
#include "core/audio/loop_placement.h"
#include "core/base/rounding.h"
#include "jobs/runtime/reply_link.h"
#include "session/session_texts.h"

#include <QMetaObject>
#include <QPointer>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <stop_token>

namespace korvani {

// Holds the track list and drives each track from queued through decoding and start detection to
// analysis, then to ready or error. One runner serves the queue: serveNext picks the first queued
// track, a worker job decodes it, finishImport stores the audio, handOff passes it to the stage,
// and finishAnalysis schedules the next pick. Results are matched by track id and status, and
// analysis answers also by a ticket, so an answer that comes too late is dropped. The editing
// methods act mostly on the selected track, stop playback where the heard audio would change, and
// announce their changes by signals.
Session::Session(std::unique_ptr<AnalysisStage> stage, QObject* parent)
    : QObject(parent), stage_(std::move(stage)), link_(ReplyLink::to(this)) {}

Session::~Session() {
    // The link is dropped before the wait because the job posts its result through it with a raw
    // session pointer. Waiting then makes sure that no worker outlives the session.
    link_->drop();
    importJob_.requestStop();
    importJob_.wait();
    // The stage may hold callbacks into this session; it goes before the tracks do.
    stage_.reset();
}

// An empty id means no selection and gives null. The pointer refers into the vector, so it holds
// only until tracks are added or removed.
const Track* Session::track(const QString& id) const {
    if (id.isEmpty()) return nullptr;
    const auto it = std::find_if(tracks_.begin(), tracks_.end(), [&](const Track& t) { return t.id == id; });
    return it == tracks_.end() ? nullptr : &*it;
}

// Casting const away is sound here: this overload runs on a non-const session, whose tracks are
// not const either.
Track* Session::find(const QString& id) { return const_cast<Track*>(std::as_const(*this).track(id)); }

std::uint64_t Session::decodedBytes() const {
    std::uint64_t sum = 0;
    for (const Track& t : tracks_) {
        if (t.hasAudio()) sum += t.buffer->memoryCost();
    }
    return sum;
}

void Session::addFiles(const QList<SourceFile>& files) {
    for (const SourceFile& file : files) {
        if (!hasAudioExtension(file.name)) {
            emit notice(texts::wrongExtension());
            continue;
        }
        if (file.size > kMaxFileBytes) {
            emit fileNotice(file.name, texts::sizeLimit());
            continue;
        }
        // The limit counts every track in the list, failed ones included, and ends the batch
        // instead of skipping one file. With one place left, three acceptable files give one new
        // track and one notice.
        if (static_cast<int>(tracks_.size()) >= kMaxTracks) {
            emit notice(texts::tooManyTracks());
            break;
        }
        tracks_.push_back(newTrack(file));
    }
    emit listChanged();
    processQueue();
}

void Session::processQueue() {
    // The flag stays set through decoding and analysis until no track is queued. A track queued
    // meanwhile needs no second runner, as the next serveNext finds it.
    if (processing_) return;
    processing_ = true;
    serveNext();
}

void Session::scheduleServeNext() {
    // Through the event loop, so a stage that answers at once does not nest the runner.
    QMetaObject::invokeMethod(this, [this] { serveNext(); }, Qt::QueuedConnection);
}

void Session::serveNext() {
    const auto next = std::find_if(tracks_.begin(), tracks_.end(),
                                   [](const Track& t) { return t.status == TrackStatus::Queued; });
    if (next == tracks_.end()) {
        // Cleared before the signals, so a slot that adds files in response can start the runner
        // again.
        processing_ = false;
        emit listChanged();
        emit queueIdle();
        return;
    }
    // A track queued for another analysis still has its audio and skips decoding; its Sample 0 is
    // kept as it stands.
    if (next->hasAudio()) {
        handOff(*next);
        return;
    }
    next->status = TrackStatus::Decoding;
    next->message = texts::loadingAudio();
    next->progress = 3;
    emit listChanged();
    emit trackChanged(next->id);
    startImport(*next);
}

void Session::startImport(const Track& track) {
    const std::uint64_t held = decodedBytes();
    // The subtraction is unsigned, so a session at or over its limit must give 0 here and not wrap
    // to a huge allowance.
    const std::uint64_t memoryLeft = held < kSessionAudioBytes ? kSessionAudioBytes - held : 0;
    // The job gets copies of the id and file, since the track may move or be removed while the
    // worker runs. The worker touches no session field; finishImport does that once the reply is
    // posted.
    Result<JobHandle> job = startJob([link = link_, session = this, id = track.id, file = track.file,
                                      memoryLeft](std::stop_token stop) {
        // The decoder watches a flag; the stop request raises it.
        std::atomic<bool> cancel{false};
        std::stop_callback raise(stop, [&cancel] { cancel = true; });
        auto imported = std::make_shared<Result<ImportedAudio>>(importFile(file, memoryLeft, &cancel));
        link->post([session, id, imported] { session->finishImport(id, std::move(*imported)); });
    });
    if (!job) {
        const QString text = job.message().isEmpty() ? texts::cannotDecode() : job.message();
        // A job that could not start takes the same path as a failed decode, but through the event
        // loop, so a row of failures does not nest serveNext calls.
        QMetaObject::invokeMethod(this, [this, id = track.id, text] { finishImport(id, Error{text}); }, Qt::QueuedConnection);
        return;
    }
    importJob_ = *job;
}

void Session::finishImport(const QString& id, Result<ImportedAudio> imported) {
    Track* track = find(id);
    // The track may have been removed or changed state since the job began. Its audio is then
    // discarded, but the runner must still go on or the queue would stall.
    if (track == nullptr || track->status != TrackStatus::Decoding) {
        serveNext();
        return;
    }
    if (!imported) {
        fail(*track, imported.message());
        serveNext();
        return;
    }
    const SharedAudio& audio = imported->audio;
    // Checked before the buffer is stored, so the new audio is not counted twice.
    if (Status memory = checkSessionMemory(decodedBytes(), audio->memoryCost()); !memory) {
        fail(*track, memory.message());
        serveNext();
        return;
    }
    track->format = imported->format;
    track->buffer = audio;
    const StartDetection detection = detectStart(audio->views(), audio->sampleRate, track->threshold);
    track->start = detection.sample;
    track->silent = detection.silent;
    handOff(*track);
}

void Session::handOff(Track& track) {
    track.status = TrackStatus::Analyzing;
    track.message = texts::preparingAnalysis();
    const Track* selected = current();
    // The first track with audio takes over the selection when nothing is selected or the selected
    // track has no audio; a selected track with audio stays selected.
    const bool selectionChanges = selected == nullptr || !selected->hasAudio();
    if (selectionChanges) selected_ = track.id;
    emit listChanged();
    emit trackChanged(track.id);
    if (selectionChanges) emit selectionChanged();

    // Every hand-off gets a new ticket and finishing one raises the counter again. The first
    // hand-off has ticket 1, its finish moves the counter to 2, and the next one gets 3, so
    // callbacks still holding 1 are ignored.
    const std::uint64_t ticket = ++analysisTicket_;
    QPointer<Session> self(this);
    const QString id = track.id;
    AnalysisStage::Callbacks callbacks;
    // The callbacks look the track up by id each time, because a pointer would not survive changes
    // to the list. They use session fields without a lock, so the stage has to call them on the
    // session's thread.
    callbacks.progress = [self, id, ticket](double progress, const QString& message) {
        if (!self || ticket != self->analysisTicket_) return;
        Track* t = self->find(id);
        if (t == nullptr || t->status != TrackStatus::Analyzing) return;
        t->progress = std::clamp(progress, 0.0, 100.0);
        t->message = message;
        emit self->listChanged();
        emit self->trackChanged(id);
    };
    callbacks.finished = [self, id, ticket](AnalysisOutcome outcome) {
        if (self) self->finishAnalysis(id, ticket, std::move(outcome));
    };
    // Started last: a stage may answer at once, and finishAnalysis accepts the answer only if the
    // ticket and the Analyzing status are already set.
    stage_->start(AnalysisRequest{id, track.buffer, track.start, track.silent}, std::move(callbacks));
}

void Session::finishAnalysis(const QString& id, std::uint64_t ticket, AnalysisOutcome outcome) {
    // One answer per hand-off; a late or repeated one changes nothing.
    if (ticket != analysisTicket_) return;
    ++analysisTicket_;
    Track* track = find(id);
    if (track != nullptr && track->status == TrackStatus::Analyzing) {
        if (auto* success = std::get_if<AnalysisSuccess>(&outcome)) {
            track->status = TrackStatus::Ready;
            track->message = texts::ready();
            track->bpm = success->bpm;
            track->key = success->key;
            track->result = std::move(success->result);
            track->bpmManual = false;
            track->keyManual = false;
            // A loop that no longer fits keeps its old bounds after an analysis.
            refitLoop(*track);
            emit listChanged();
            emit trackChanged(id);
        } else {
            // Failing leaves the audio, tempo and key in place, so reanalyze can queue the track
            // again.
            fail(*track, std::get<AnalysisFailure>(outcome).message);
        }
    }
    // Reached even when the track is gone, since the rest of the queue still has to be served.
    scheduleServeNext();
}

void Session::fail(Track& track, const QString& text) {
    track.status = TrackStatus::Error;
    track.message = text;
    emit listChanged();
    emit trackChanged(track.id);
    emit fileNotice(track.file.name, text);
}

// Callers treat false differently: finishAnalysis leaves the loop on, while setStart and finishBpm
// switch it off.
bool Session::refitLoop(Track& track) {
    if (!track.loopEnabled) return true;
    if (!track.hasAudio()) return false;
    const LoopTrack grid{track.buffer->frames(), static_cast<double>(track.buffer->sampleRate), track.start, track.bpm};
    const std::optional<LoopRange> fitted = ensureLoopRange(grid, {track.loopStart, track.loopEnd});
    if (!fitted) return false;
    track.loopStart = fitted->start;
    track.loopEnd = fitted->end;
    return true;
}

void Session::setLoop(const QString& id, std::optional<LoopRange> loop) {
    Track* track = find(id);
    if (track == nullptr) return;
    track->loopEnabled = loop.has_value();
    track->loopStart = loop ? loop->start : 0;
    track->loopEnd = loop ? loop->end : 0;
    emit trackChanged(id);
}

void Session::setOnlyLoop(const QString& id, LoopRange loop) {
    for (Track& track : tracks_) {
        // The target track is skipped because setLoop announces it below; tracks whose loop is
        // already off send no signal.
        if (!track.loopEnabled || track.id == id) continue;
        track.loopEnabled = false;
        emit trackChanged(track.id);
    }
    setLoop(id, loop);
}

void Session::clearLoops() {
    for (Track& track : tracks_) {
        // A loop that is off may still have bounds, for example after setOnlyLoop, and these are
        // reset too.
        if (!track.loopEnabled && track.loopStart == 0 && track.loopEnd == 0) continue;
        track.loopEnabled = false;
        track.loopStart = 0;
        track.loopEnd = 0;
        emit trackChanged(track.id);
    }
}

void Session::stopPlayback() {
    if (playing_.isEmpty()) return;
    // Cleared before the signal, so a slot that calls back in here returns at once and playing()
    // already reads as empty.
    playing_.clear();
    emit playbackStopped();
}

// Changes the selection silently; the caller has to emit selectionChanged.
void Session::selectFirstWithAudio() {
    const auto it = std::find_if(tracks_.begin(), tracks_.end(), [](const Track& t) { return t.hasAudio(); });
    selected_ = it == tracks_.end() ? QString() : it->id;
}

void Session::select(const QString& id) {
    stopPlayback();
    selected_ = id;
    emit listChanged();
    emit selectionChanged();
}

void Session::removeSelected() {
    const Track* selected = current();
    if (selected == nullptr) return;
    if (isBusy(*selected)) {
        emit notice(texts::waitForAnalysis());
        return;
    }
    stopPlayback();
    // Copied because erasing moves the tracks and leaves `selected` pointing at something else.
    const QString id = selected->id;
    std::erase_if(tracks_, [&](const Track& t) { return t.id == id; });
    selectFirstWithAudio();
    emit listChanged();
    emit selectionChanged();
}

void Session::removeFailed(const QString& id) {
    const Track* track = this->track(id);
    // Removes only failed tracks without audio. One that was decoded but failed in analysis stays
    // and can be analysed again.
    if (track == nullptr || track->status != TrackStatus::Error || track->hasAudio()) return;
    const bool wasSelected = selected_ == id;
    std::erase_if(tracks_, [&](const Track& t) { return t.id == id; });
    if (wasSelected) selectFirstWithAudio();
    emit listChanged();
    if (wasSelected) emit selectionChanged();
}

void Session::reanalyze() {
    Track* track = find(selected_);
    if (track == nullptr || !track->hasAudio() ||
        (track->status != TrackStatus::Ready && track->status != TrackStatus::Error)) {
        return;
    }
    stopPlayback();
    track->status = TrackStatus::Queued;
    track->message = texts::waitingForReanalysis();
    track->progress = 0;
    emit listChanged();
    emit trackChanged(track->id);
    processQueue();
}

void Session::setThreshold(double db) {
    Track* track = find(selected_);
    if (track == nullptr) return;
    // A track that is still waiting for its audio gets this value used by finishImport.
    track->threshold = db;
    emit trackChanged(track->id);
}

void Session::applyThreshold(double db) {
    Track* track = find(selected_);
    if (track == nullptr || !track->hasAudio()) return;
    track->threshold = db;
    const StartDetection detection = detectStart(track->buffer->views(), track->buffer->sampleRate, db);
    // Set before setStart, whose trackChanged would otherwise show the new start with the old
    // flag.
    track->silent = detection.silent;
    setStart(static_cast<double>(detection.sample));
    emit trackChanged(track->id);
    emit notice(detection.silent ? texts::noStableStart() : texts::startDetectedAgain());
}

void Session::setStart(double value) {
    Track* track = find(selected_);
    if (track == nullptr || !track->hasAudio()) return;
    stopPlayback();
    // With 1000 frames the last index is 999, so 1500 becomes 999 and 10.5 becomes 11. Empty audio
    // gives 0, not -1.
    const std::int64_t last = std::max<std::int64_t>(track->buffer->frames() - 1, 0);
    // Clamp before converting, so a huge value cannot overflow the integer.
    const double bounded = std::isnan(value) ? 0.0 : std::clamp(value, 0.0, static_cast<double>(last));
    track->start = std::clamp<std::int64_t>(roundHalfUpToInt(bounded), 0, last);
    // A loop that no longer fits after Sample 0 is switched off; the caller's notice follows.
    if (!refitLoop(*track)) track->loopEnabled = false;
    emit trackChanged(track->id);
}

void Session::typeBpm(double bpm) {
    Track* track = find(selected_);
    if (track == nullptr) return;
    // Stores the value without a range check and leaves the loop alone; finishBpm fits the loop
    // afterwards.
    track->bpm = std::isnan(bpm) ? 0.0 : bpm;
    track->bpmManual = true;
    emit listChanged();
    emit trackChanged(track->id);
}

// Takes an id and not the selection, so a tempo can be finished after another track was selected.
void Session::finishBpm(const QString& id) {
    Track* track = find(id);
    if (track == nullptr) return;
    if (!refitLoop(*track)) {
        track->loopEnabled = false;
        emit notice(texts::loopDoesNotFit(track->loopBars));
    }
    emit trackChanged(track->id);
    emit tempoFinished(track->id);
}

void Session::enterBpm(double bpm) {
    if (find(selected_) == nullptr) return;
    typeBpm(bpm);
    finishBpm(selected_);
}

void Session::multiplyBpm(double numerator, double denominator) {
    Track* track = find(selected_);
    // Written as a negated comparison so that a NaN denominator is refused along with zero and
    // negative ones.
    if (track == nullptr || track->bpm == 0 || !(denominator > 0)) return;
    // Multiplied before divided, so 120.75 × 2/3 is exactly 80.5 and rounds up, as typing would.
    const double product = static_cast<double>(roundToHundredths(track->bpm * numerator / denominator)) / 100.0;
    // The range applies after rounding: 30 × 1/2 gives 15 and is raised to 20, while 300 × 2 gives
    // 600 and is lowered to 400.
    enterBpm(std::clamp(product, 20.0, 400.0));
}

void Session::setWaveZoom(double zoom) {
    Track* track = find(selected_);
    if (track == nullptr) return;
    track->waveZoom = std::isnan(zoom) ? 0.0 : std::clamp(zoom, 0.0, 100.0);
}

void Session::chooseKey(const QString& key) {
    Track* track = find(selected_);
    if (track == nullptr) return;
    track->key = key;
    track->keyManual = true;
    emit listChanged();
    emit trackChanged(track->id);
}

void Session::setExporting(bool exporting) {
    if (exporting_ == exporting) return;
    exporting_ = exporting;
    emit listChanged();
}

// Only records the id. Passing an empty one sends no playbackStopped; stopPlayback does that.
void Session::setPlaying(const QString& id) { playing_ = id; }

void Session::setMetronomeOn(bool on) { metronome_ = on; }

}  // namespace korvani
