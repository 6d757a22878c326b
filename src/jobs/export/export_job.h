// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "jobs/export/export_request.h"
#include "jobs/runtime/job.h"

#include <QDateTime>
#include <QObject>

#include <functional>
#include <memory>

namespace korvani {

class ReplyLink;

// The work the job thread runs for its request (runExport unless a test swaps it).
using ExportJobBody = std::function<ExportReply(const ExportRequest& request, const QDateTime& archiveTime)>;

struct ExportJobOptions {
    ExportJobBody body = {};   // runExport when empty
    JobLauncher launch = {};   // startJob when empty
};

// One export on a thread of its own, driven from the thread that creates it (which runs an
// event loop). The request moves into the job; the reply comes back exactly once, always
// from the event loop: the finished bytes (moved, not copied), the job's first failure, the
// platform's text when no thread can be started, or the job's own failure when it dies
// (e.g. runs out of memory). The thread ends with its reply.
class ExportJob : public QObject {
    Q_OBJECT
public:
    using Finished = std::function<void(ExportReply reply)>;

    explicit ExportJob(Finished onFinished, ExportJobOptions options = {});
    // Waits for a job that is still encoding: it only reads shared, unchanging samples.
    ~ExportJob() override;

    void start(ExportRequest request);
    bool running() const { return started_ && !finished_; }

private:
    void finish(ExportReply reply);

    Finished onFinished_;
    ExportJobOptions options_;
    std::shared_ptr<ReplyLink> link_;
    JobHandle job_;
    bool started_ = false;
    bool finished_ = false;
};

}  // namespace korvani
