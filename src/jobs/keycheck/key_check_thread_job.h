// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "jobs/keycheck/key_check_detector.h"
#include "jobs/keycheck/key_check_job.h"
#include "jobs/runtime/job.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

namespace korvani {

// The cross-check job on a job thread. Requests queue in a mailbox and are served in
// order; chunks move from the request into the detector without a copy. Answers are
// posted back to the thread that created the job.
//
// Initialize creates the detector; a format it cannot analyse or a request out of order
// fails the job with an empty text (the caller then says the cross-check could not be
// started). A failure of the runtime (memory) fails it with its text.
class KeyCheckThreadJob final : public KeyCheckJob {
    Q_OBJECT
public:
    explicit KeyCheckThreadJob(KeyCheckDetectorFactory makeDetector = makeProgressiveKeyDetector,
                               QObject* parent = nullptr);
    // Ends the job: waits for the request in progress, drops the rest.
    ~KeyCheckThreadJob() override;

    Status start() override;
    void send(KeyCheckRequest request) override;
    void end() override;
    std::vector<float> takeSpentChunk() override;

private:
    struct Outcome {
        std::optional<KeyCheckAnswer> answer;  // otherwise the job failed with `failure`
        QString failure;
    };

    void run(std::stop_token stop);
    Outcome serve(KeyCheckRequest& request, std::unique_ptr<KeyCheckDetector>& detector);
    void post(Outcome outcome);

    KeyCheckDetectorFactory makeDetector_;
    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::deque<KeyCheckRequest> mailbox_;  // guarded by mutex_
    std::vector<float> spent_;             // guarded by mutex_
    bool ended_ = false;                   // written on the interface thread, under mutex_
    bool started_ = false;
    JobHandle job_;
};

}  // namespace korvani
