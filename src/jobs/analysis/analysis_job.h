// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "core/analysis/analysis_result.h"
#include "core/base/result.h"
#include "jobs/runtime/job.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <stop_token>
#include <vector>

namespace korvani {

inline constexpr std::chrono::milliseconds kAnalysisTimeLimit{240000};

// One message from the analysis job: "progress" (value 0..100, label), "result" (the record
// without the merge's fields) or "error" (message). Result and error are the last message.
struct AnalysisJobMessage {
    enum class Type { Progress, Result, Error };
    Type type = Type::Progress;
    double value = 0;
    QString label;
    std::shared_ptr<AnalysisResult> result;
    QString message;
};

// The job's work on its own thread: reads the mono 44100 Hz signal it owns and sends its
// messages through `send`, ending with one result or error. Once `stop` is raised nobody
// listens any more: the body should end within one section and may send nothing.
using AnalysisJobBody = std::function<void(std::vector<float> audio, std::stop_token stop,
                                           const std::function<void(AnalysisJobMessage)>& send)>;

// Tempo stage, then key and tuning stage, composed into the record; anything that escapes
// them becomes the error message. `threads` spreads each stage's sections: 0 over the
// cores the process may use, as the program does; a count above 0 as given.
AnalysisJobBody standardAnalysisBody(int threads = 0);

struct AnalysisOptions {
    std::chrono::milliseconds timeLimit = kAnalysisTimeLimit;
    AnalysisJobBody body = {};     // standardAnalysisBody() when empty
    JobLauncher launch = {};       // startJob when empty
};

class ReplyLink;

// One analysis job driven from the thread that creates it (which runs an event loop): the
// request moves the signal into a new job, progress is passed on, and the run finishes
// exactly once with the record or a failure text: the job's error, "Analyse konnte nicht
// gestartet werden." when it cannot start, or the time-limit text. A job that is dropped
// (time limit, or the run destroyed) is asked to stop, ends within one section and frees
// its signal; whatever it sends meanwhile is ignored. Callbacks may not destroy the run
// directly (use deleteLater).
class AnalysisRun : public QObject {
    Q_OBJECT
public:
    using ProgressCallback = std::function<void(double value, const QString& label)>;
    using FinishedCallback = std::function<void(Result<AnalysisResult> result)>;

    AnalysisRun(ProgressCallback onProgress, FinishedCallback onFinished, AnalysisOptions options = {});
    ~AnalysisRun() override;

    void start(std::vector<float> audio);
    bool finished() const { return finished_; }

private:
    void receive(const AnalysisJobMessage& message);
    void finish(Result<AnalysisResult> result);

    ProgressCallback onProgress_;
    FinishedCallback onFinished_;
    AnalysisOptions options_;
    std::shared_ptr<ReplyLink> link_;
    JobHandle job_;
    QTimer timer_;
    bool finished_ = false;
};

// Starts a run; `onFinished` is never called before this returns.
std::unique_ptr<AnalysisRun> analyze(std::vector<float> audio, AnalysisRun::ProgressCallback onProgress,
                                     AnalysisRun::FinishedCallback onFinished, AnalysisOptions options = {});

}  // namespace korvani
