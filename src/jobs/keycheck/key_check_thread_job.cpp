#include "jobs/keycheck/key_check_thread_job.h"

#include <QMetaObject>

#include <exception>
#include <system_error>

namespace korvani {

KeyCheckThreadJob::KeyCheckThreadJob(KeyCheckDetectorFactory makeDetector, QObject* parent)
    : KeyCheckJob(parent), makeDetector_(std::move(makeDetector)) {}

KeyCheckThreadJob::~KeyCheckThreadJob() { end(); }

Status KeyCheckThreadJob::start() {
    if (thread_.joinable() || ended_) return Error{QString()};
    try {
        thread_ = std::thread([this] { run(); });
    } catch (const std::system_error& error) {
        return Error{QString::fromLocal8Bit(error.what())};
    }
    return succeeded();
}

void KeyCheckThreadJob::send(KeyCheckRequest request) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        mailbox_.push_back(std::move(request));
    }
    wake_.notify_one();
}

void KeyCheckThreadJob::end() {
    ended_ = true;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        mailbox_.clear();
    }
    wake_.notify_one();
    // The thread posts only while it runs; once joined, every post is in the queue and the
    // ended_ flag turns it away.
    if (thread_.joinable()) thread_.join();
}

void KeyCheckThreadJob::run() {
    std::unique_ptr<KeyCheckDetector> detector;
    for (;;) {
        KeyCheckRequest request;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !mailbox_.empty(); });
            if (stopping_) return;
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
    if (request.funcName == QLatin1String("initialize")) {
        if (detector || request.numbers.size() != 2) return refused;
        detector = makeDetector_(request.numbers[0], static_cast<int>(request.numbers[1]));
        if (!detector) return refused;
        return Outcome{KeyCheckAnswer{false, std::nullopt}, {}};
    }
    if (!detector) return refused;
    if (request.funcName == QLatin1String("feedAudioData")) {
        detector->feed(request.samples);
        request.samples = {};  // the chunk is spent; release it before answering
        return Outcome{KeyCheckAnswer{false, detector->currentKey()}, {}};
    }
    if (request.funcName == QLatin1String("finalDetection")) return Outcome{KeyCheckAnswer{true, detector->finalKey()}, {}};
    return refused;
}

void KeyCheckThreadJob::post(Outcome outcome) {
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
