// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "jobs/analysis/analysis_job.h"

#include "jobs/analysis/analysis_texts.h"
#include "jobs/runtime/reply_link.h"

#include <QMetaObject>

namespace korvani {

AnalysisRun::AnalysisRun(ProgressCallback onProgress, FinishedCallback onFinished, AnalysisOptions options)
    : onProgress_(std::move(onProgress)),
      onFinished_(std::move(onFinished)),
      options_(std::move(options)),
      link_(ReplyLink::to(this)) {
    if (!options_.body) options_.body = standardAnalysisBody();
    if (!options_.launch) options_.launch = startJob;
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] { finish(Error{texts::analysisTooSlow()}); });
}

AnalysisRun::~AnalysisRun() {
    link_->drop();
    job_.requestStop();
}

void AnalysisRun::start(std::vector<float> audio) {
    timer_.start(options_.timeLimit);
    auto link = link_;
    auto body = options_.body;
    Result<JobHandle> job = options_.launch([link, body, run = this, audio = std::move(audio)](std::stop_token stop) mutable {
        body(std::move(audio), stop, [link, run](AnalysisJobMessage message) {
            // Delivered on the interface thread; a call queued for a run that is destroyed
            // before delivery is discarded with it.
            link->post([run, message = std::move(message)] { run->receive(message); });
        });
    });
    if (!job) {
        const QString text = job.message().isEmpty() ? texts::analysisNotStarted() : job.message();
        // Deliver from the event loop, so the caller never hears back before start() returns.
        QMetaObject::invokeMethod(this, [this, text] { finish(Error{text}); }, Qt::QueuedConnection);
        return;
    }
    job_ = *job;
}

void AnalysisRun::receive(const AnalysisJobMessage& message) {
    if (finished_) return;
    switch (message.type) {
        case AnalysisJobMessage::Type::Progress:
            if (onProgress_) onProgress_(message.value, message.label);
            return;
        case AnalysisJobMessage::Type::Result:
            if (message.result) {
                finish(*message.result);
            } else {
                finish(Error{texts::analysisNotStarted()});
            }
            return;
        case AnalysisJobMessage::Type::Error:
            finish(Error{message.message});
            return;
    }
}

void AnalysisRun::finish(Result<AnalysisResult> result) {
    if (finished_) return;
    finished_ = true;
    timer_.stop();
    link_->drop();       // nothing the job sends from now on arrives
    job_.requestStop();  // and a job past its time limit stops computing
    if (onFinished_) onFinished_(std::move(result));
}

std::unique_ptr<AnalysisRun> analyze(std::vector<float> audio, AnalysisRun::ProgressCallback onProgress,
                                     AnalysisRun::FinishedCallback onFinished, AnalysisOptions options) {
    auto run = std::make_unique<AnalysisRun>(std::move(onProgress), std::move(onFinished), std::move(options));
    run->start(std::move(audio));
    return run;
}

}  // namespace korvani
