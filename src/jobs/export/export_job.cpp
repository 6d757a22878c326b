#include "jobs/export/export_job.h"

#include "jobs/export/export_body.h"

#include <QMetaObject>

#include <exception>
#include <mutex>
#include <system_error>

namespace korvani {
namespace {

QString notStartedMessage() { return QString::fromUtf8("Export konnte nicht gestartet werden."); }

Result<std::thread> startPlainThread(std::function<void()> work) {
    try {
        return std::thread(std::move(work));
    } catch (const std::system_error& error) {
        return Error{QString::fromLocal8Bit(error.what())};
    }
}

}  // namespace

// What the job thread holds of its ExportJob: the reply goes through here, and once the job
// object is gone it goes nowhere. Posting and dropping share the lock, so nothing is posted
// to an object that is being destroyed.
struct ExportJob::Link {
    std::mutex mutex;
    ExportJob* job = nullptr;

    void post(ExportReply reply) {
        std::lock_guard lock(mutex);
        if (job == nullptr) return;
        ExportJob* target = job;
        QMetaObject::invokeMethod(
            target, [target, reply = std::move(reply)]() mutable { target->finish(std::move(reply)); },
            Qt::QueuedConnection);
    }
    void drop() {
        std::lock_guard lock(mutex);
        job = nullptr;
    }
};

ExportJob::ExportJob(Finished onFinished, ExportJobOptions options)
    : onFinished_(std::move(onFinished)), options_(std::move(options)), link_(std::make_shared<Link>()) {
    if (!options_.body) options_.body = runExport;
    if (!options_.startThread) options_.startThread = startPlainThread;
    link_->job = this;
}

ExportJob::~ExportJob() {
    link_->drop();
    if (thread_.joinable()) thread_.join();
}

void ExportJob::start(ExportRequest request) {
    if (started_) return;
    started_ = true;
    auto link = link_;
    auto body = options_.body;
    const QDateTime now = QDateTime::currentDateTime();
    Result<std::thread> thread = options_.startThread([link, body, now, request = std::move(request)] {
        // Nothing may unwind out of the thread: a job that dies answers with its failure.
        ExportReply reply = Error{notStartedMessage()};
        try {
            reply = body(request, now);
        } catch (const std::exception& error) {
            reply = Error{QString::fromLocal8Bit(error.what())};
        } catch (...) {
            reply = Error{notStartedMessage()};
        }
        link->post(std::move(reply));
    });
    if (!thread) {
        const QString text = thread.message().isEmpty() ? notStartedMessage() : thread.message();
        // From the event loop, so the caller never hears back before start() returns.
        QMetaObject::invokeMethod(this, [this, text] { finish(Error{text}); }, Qt::QueuedConnection);
        return;
    }
    thread_ = std::move(thread).value();
}

void ExportJob::finish(ExportReply reply) {
    if (finished_) return;
    finished_ = true;
    link_->drop();
    // The thread posted its reply as its last act.
    if (thread_.joinable()) thread_.join();
    if (onFinished_) onFinished_(std::move(reply));
}

}  // namespace korvani
