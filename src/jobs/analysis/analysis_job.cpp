#include "jobs/analysis/analysis_job.h"

#include "jobs/analysis/job_threads.h"

#include <QMetaObject>

#include <mutex>

namespace korvani {
namespace {

QString notStartedMessage() { return QString::fromUtf8("Analyse konnte nicht gestartet werden."); }
QString timeLimitMessage() {
    return QString::fromUtf8("Analyse dauert zu lange. BPM und Tonart bitte manuell eingeben.");
}

}  // namespace

// What the job thread holds of its run: messages go through here, and once the run has
// finished or gone they go nowhere. Posting and dropping take the same lock, so a message is
// never posted to a run that is being destroyed.
struct AnalysisRun::Link {
    std::mutex mutex;
    AnalysisRun* run = nullptr;

    void post(AnalysisJobMessage message) {
        std::lock_guard lock(mutex);
        if (!run) return;
        AnalysisRun* target = run;
        QMetaObject::invokeMethod(
            target, [target, message = std::move(message)] { target->receive(message); }, Qt::QueuedConnection);
    }
    void drop() {
        std::lock_guard lock(mutex);
        run = nullptr;
    }
};

JobLauncher threadLauncher() { return startJobThread; }

AnalysisRun::AnalysisRun(ProgressCallback onProgress, FinishedCallback onFinished, AnalysisOptions options)
    : onProgress_(std::move(onProgress)),
      onFinished_(std::move(onFinished)),
      options_(std::move(options)),
      link_(std::make_shared<Link>()) {
    if (!options_.body) options_.body = standardAnalysisBody();
    if (!options_.launch) options_.launch = threadLauncher();
    link_->run = this;
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] { finish(Error{timeLimitMessage()}); });
}

AnalysisRun::~AnalysisRun() { link_->drop(); }

void AnalysisRun::start(std::vector<float> audio) {
    timer_.start(options_.timeLimit);
    auto link = link_;
    auto body = options_.body;
    const Status launched = options_.launch([link, body, audio = std::move(audio)]() mutable {
        body(std::move(audio), [link](AnalysisJobMessage message) { link->post(std::move(message)); });
    });
    if (!launched) {
        const QString text = launched.message().isEmpty() ? notStartedMessage() : launched.message();
        // Deliver from the event loop, so the caller never hears back before start() returns.
        QMetaObject::invokeMethod(this, [this, text] { finish(Error{text}); }, Qt::QueuedConnection);
    }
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
                finish(Error{notStartedMessage()});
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
    link_->drop();  // the job is ended: nothing it sends from now on arrives
    if (onFinished_) onFinished_(std::move(result));
}

std::unique_ptr<AnalysisRun> analyze(std::vector<float> audio, AnalysisRun::ProgressCallback onProgress,
                                     AnalysisRun::FinishedCallback onFinished, AnalysisOptions options) {
    auto run = std::make_unique<AnalysisRun>(std::move(onProgress), std::move(onFinished), std::move(options));
    run->start(std::move(audio));
    return run;
}

}  // namespace korvani
