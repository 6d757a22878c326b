// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "jobs/export/export_job.h"

#include "jobs/export/export_body.h"
#include "jobs/export/export_texts.h"
#include "jobs/runtime/reply_link.h"

#include <QMetaObject>

#include <exception>

namespace korvani {

ExportJob::ExportJob(Finished onFinished, ExportJobOptions options)
    : onFinished_(std::move(onFinished)), options_(std::move(options)), link_(ReplyLink::to(this)) {
    if (!options_.body) options_.body = runExport;
    if (!options_.launch) options_.launch = startJob;
}

ExportJob::~ExportJob() {
    link_->drop();
    job_.wait();
}

void ExportJob::start(ExportRequest request) {
    if (started_) return;
    started_ = true;
    auto link = link_;
    auto body = options_.body;
    const QDateTime now = QDateTime::currentDateTime();
    Result<JobHandle> job = options_.launch([link, body, now, self = this, request = std::move(request)](std::stop_token) {
        // Nothing may unwind out of the thread: a job that dies answers with its failure.
        ExportReply reply = Error{texts::exportNotStarted()};
        try {
            reply = body(request, now);
        } catch (const std::exception& error) {
            reply = Error{QString::fromLocal8Bit(error.what())};
        } catch (...) {
            reply = Error{texts::exportNotStarted()};
        }
        link->post([self, reply = std::move(reply)]() mutable { self->finish(std::move(reply)); });
    });
    if (!job) {
        const QString text = job.message().isEmpty() ? texts::exportNotStarted() : job.message();
        // From the event loop, so the caller never hears back before start() returns.
        QMetaObject::invokeMethod(this, [this, text] { finish(Error{text}); }, Qt::QueuedConnection);
        return;
    }
    job_ = *job;
}

void ExportJob::finish(ExportReply reply) {
    if (finished_) return;
    finished_ = true;
    link_->drop();
    if (onFinished_) onFinished_(std::move(reply));
}

}  // namespace korvani
