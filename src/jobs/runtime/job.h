// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "core/base/result.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <stop_token>

namespace korvani {

// The work of a job. It runs on a thread of its own and should look at `stop` between
// its steps (sections, chunks, files): an owner that no longer wants the answer raises it.
using JobWork = std::function<void(std::stop_token stop)>;

// What the owner keeps of a started job: a way to ask it to stop and to wait for it.
// Copies share the one job. An empty handle stands for no job; its calls do nothing.
class JobHandle {
public:
    JobHandle() = default;

    void requestStop() const;
    // Blocks until the work has returned and released everything it captured.
    void wait() const;
    bool finished() const;

    struct State;

private:
    friend Result<JobHandle> startJob(JobWork work);
    std::shared_ptr<State> state_;
};

// Runs `work` on a new thread. Nobody has to wait for it while the program runs (a job
// whose answer is no longer wanted winds down by itself after its stop request); when the
// application object goes, before any static data does, every job still running is asked
// to stop and joined, or abandoned after kExitGrace (stopAllJobs). Fails with the platform's text, which may be empty, when no thread
// can be had.
Result<JobHandle> startJob(JobWork work);

// How long the program's end waits for running jobs after asking them to stop.
inline constexpr std::chrono::milliseconds kExitGrace{1000};

// Asks every running job to stop and waits up to `grace` for them all; a job still running
// then is abandoned (its thread detached), so it cannot hold the program open. Returns how
// many were abandoned. The application's end calls it with kExitGrace.
std::size_t stopAllJobs(std::chrono::milliseconds grace);

// Where a job is started: startJob, or a test's stand-in.
using JobLauncher = std::function<Result<JobHandle>(JobWork work)>;

}  // namespace korvani
