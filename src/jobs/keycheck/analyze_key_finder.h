// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "core/audio/decoded_audio.h"
#include "core/base/result.h"
#include "jobs/keycheck/key_check_job.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace korvani {

inline constexpr std::chrono::milliseconds kKeyCheckTimeLimit{180000};

struct KeyFinderOptions {
    std::chrono::milliseconds timeLimit = kKeyCheckTimeLimit;
    // Creates the job for one run; the default is the threaded job with the progressive
    // detector.
    std::function<std::unique_ptr<KeyCheckJob>()> makeJob;
};

// The key a final answer names, with sharps; empty for no answer, "Unknown" and "Silence".
QString keyFromAnswer(const std::optional<QByteArray>& data);

// One key cross-check, driven from the thread that creates it (which must run an event
// loop): five-second chunks, interleaved into new arrays that move into the job, one
// request outstanding at a time, and a time limit. It finishes exactly once, with the key
// (sharps, possibly empty) or a failure text; anything the job says afterwards is ignored.
// Destroying the run ends its job without calling back. Neither callback may destroy the
// run directly (use deleteLater).
class KeyFinderRun : public QObject {
    Q_OBJECT
public:
    using ProgressCallback = std::function<void(double fraction)>;
    using FinishedCallback = std::function<void(Result<QString> key)>;

    KeyFinderRun(std::vector<ChannelView> channels, int rate, ProgressCallback onProgress,
                 FinishedCallback onFinished, KeyFinderOptions options);
    ~KeyFinderRun() override;

    void start();
    bool finished() const { return finished_; }

private:
    void onAnswered(const KeyCheckAnswer& answer);
    void onFailed(const QString& message);
    void sendNextPiece();
    void send(KeyCheckRequest request);
    void finish(Result<QString> result);

    std::vector<ChannelView> channels_;
    int rate_;
    std::int64_t frames_ = 0;
    std::int64_t chunkFrames_ = 1;
    std::int64_t offset_ = 0;
    ProgressCallback onProgress_;
    FinishedCallback onFinished_;
    KeyFinderOptions options_;
    std::unique_ptr<KeyCheckJob> job_;
    QTimer timer_;
    bool awaiting_ = false;  // a request is outstanding
    bool finalRequested_ = false;
    bool finished_ = false;
};

// Starts a cross-check of `channels` (1 or 2 arrays of equal length, kept alive by the
// caller until the run finishes or is destroyed) at `rate`. `onProgress` receives the
// fraction of frames handed over so far; `onFinished` the outcome, never before this
// function has returned.
std::unique_ptr<KeyFinderRun> analyzeKeyFinder(std::vector<ChannelView> channels, int rate,
                                               KeyFinderRun::ProgressCallback onProgress,
                                               KeyFinderRun::FinishedCallback onFinished,
                                               KeyFinderOptions options = {});

}  // namespace korvani
