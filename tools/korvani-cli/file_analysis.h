// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "session/analysis_stage.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace korvani {
class Session;
struct Track;
}

namespace korvani::cli {

// The analysis stage of the window, its sections spread over `sectionThreads` (0: every
// usable core, as the window does).
std::unique_ptr<AnalysisStage> windowAnalysisStage(int sectionThreads);

// One file through the window's import and analysis path in a session of its own, so the
// session's limits apply to each file alone and its audio goes with it. Runs on the event
// loop of the thread that starts it; `settled` is called exactly once, when the file is
// ready, failed or refused, never from inside start(). Several run side by side, each
// decoding and analysing on job threads.
class FileAnalysis : public QObject {
    Q_OBJECT
public:
    FileAnalysis(QString path, std::unique_ptr<AnalysisStage> stage, double threshold,
                 std::function<void(FileAnalysis&)> settled);
    ~FileAnalysis() override;

    void start();

    const QString& path() const { return path_; }
    Session& session() { return *session_; }
    const Track* track() const;         // none when the session refused the file
    const QString& refusal() const { return refusal_; }

    // The file's line as `analyze` prints it; `timing` adds the wall times of the stages.
    QJsonObject line(bool timing) const;

private:
    void changed();
    void finish();

    QString path_;
    double threshold_;
    std::function<void(FileAnalysis&)> settled_;
    std::unique_ptr<Session> session_;
    QString refusal_;
    QElapsedTimer clock_;
    qint64 analysisStartMs_ = -1;
    qint64 tonalStartMs_ = -1;
    qint64 endMs_ = -1;
    bool finished_ = false;
};

}  // namespace korvani::cli
