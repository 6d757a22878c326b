// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "jobs/keycheck/key_check_thread_job.h"

#include <QMetaObject>

#include <exception>
#include <utility>

namespace korvani {

KeyCheckThreadJob::KeyCheckThreadJob(KeyCheckDetectorFactory makeDetector, QObject* parent)
    : KeyCheckJob(parent), makeDetector_(std::move(makeDetector)) {}

KeyCheckThreadJob::~KeyCheckThreadJob() { end(); }

Status KeyCheckThreadJob::start() {
    if (started_ || ended_) return Error{QString()};
    started_ = true;
    Result<JobHandle> job = startJob([this](std::stop_token stop) { run(stop); });
    if (!job) return job.error();
    job_ = *job;
    return succeeded();
}

void KeyCheckThreadJob::send(KeyCheckRequest request) {
    {
        std::lock_guard lock(mutex_);
        if (ended_) return;
        mailbox_.push_back(std::move(request));
    }
    wake_.notify_one();
}

void KeyCheckThreadJob::end() {
    {
        std::lock_guard lock(mutex_);
        ended_ = true;
        mailbox_.clear();
    }
    // The job stops after the request in progress (one chunk at most). Once it is waited for,
    // every answer it posted is in the queue, and the ended_ flag turns it away.
    job_.requestStop();
    job_.wait();
}

std::vector<float> KeyCheckThreadJob::takeSpentChunk() {
    std::lock_guard lock(mutex_);
    return std::exchange(spent_, {});
}

void KeyCheckThreadJob::run(std::stop_token stop) {
    std::unique_ptr<KeyCheckDetector> detector;
    for (;;) {
        KeyCheckRequest request;
        {
            std::unique_lock lock(mutex_);
            if (!wake_.wait(lock, stop, [this] { return !mailbox_.empty(); })) return;
            request = std::move(mailbox_.front());
            mailbox_.pop_front();
        }
        Outcome outcome;
        try {
            outcome = serve(request, detector);
        } catch (const std::exception& error) {
            // Nothing may unwind out of the thread: the failure becomes the job's answer.
            outcome = Outcome{std::nullopt, QString::fromLocal8Bit(error.what())};
        }
        const bool failed = !outcome.answer.has_value();
        const bool done = failed || outcome.answer->finalResponse;
        post(std::move(outcome));
        if (done) return;
    }
}

KeyCheckThreadJob::Outcome KeyCheckThreadJob::serve(KeyCheckRequest& request,
                                                    std::unique_ptr<KeyCheckDetector>& detector) {
    const Outcome refused{std::nullopt, QString()};
    switch (request.kind) {
        case KeyCheckRequest::Kind::Initialize:
            if (detector) return refused;
            detector = makeDetector_(request.sampleRate, request.channelCount);
            if (!detector) return refused;
            return Outcome{KeyCheckAnswer{false, std::nullopt}, {}};
        case KeyCheckRequest::Kind::FeedAudioData:
            if (!detector) return refused;
            detector->feed(request.samples);
            {
                // The chunk is spent: its storage goes back before the answer, for the next one.
                std::lock_guard lock(mutex_);
                spent_ = std::move(request.samples);
            }
            return Outcome{KeyCheckAnswer{false, detector->currentKey()}, {}};
        case KeyCheckRequest::Kind::FinalDetection:
            if (!detector) return refused;
            return Outcome{KeyCheckAnswer{true, detector->finalKey()}, {}};
    }
    return refused;
}

void KeyCheckThreadJob::post(Outcome outcome) {
    // The job object outlives its thread (end() waits for it), so posting to it is safe.
    QMetaObject::invokeMethod(
        this,
        [this, outcome = std::move(outcome)] {
            if (ended_) return;
            if (outcome.answer) {
                emit answered(*outcome.answer);
            } else {
                emit failed(outcome.failure);
            }
        },
        Qt::QueuedConnection);
}

}  // namespace korvani
