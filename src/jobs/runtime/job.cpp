// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "jobs/runtime/job.h"

#include <QCoreApplication>

#include <condition_variable>
#include <list>
#include <mutex>
#include <system_error>
#include <thread>

namespace korvani {

struct JobHandle::State {
    std::stop_source stop;
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;  // guarded by mutex
};

void JobHandle::requestStop() const {
    if (state_) state_->stop.request_stop();
}

void JobHandle::wait() const {
    if (!state_) return;
    std::unique_lock lock(state_->mutex);
    state_->done.wait(lock, [this] { return state_->finished; });
}

bool JobHandle::finished() const {
    if (!state_) return true;
    std::lock_guard lock(state_->mutex);
    return state_->finished;
}

namespace {

struct RunningJob {
    std::thread thread;
    std::shared_ptr<JobHandle::State> state;
};

struct Registry {
    std::mutex mutex;
    std::list<RunningJob> jobs;
};

// Never destroyed: job threads may still use it while static data is torn down.
Registry& registry() {
    static auto* instance = new Registry;
    return *instance;
}

bool isFinished(const RunningJob& job) {
    std::lock_guard lock(job.state->mutex);
    return job.state->finished;
}

void stopAtExit() { stopAllJobs(kExitGrace); }

// Joins the threads whose work has returned, so the registry stays as small as the number
// of jobs really running. Called with the registry locked.
void reapFinished(std::list<RunningJob>& jobs) {
    for (auto it = jobs.begin(); it != jobs.end();) {
        if (isFinished(*it)) {
            it->thread.join();
            it = jobs.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace

std::size_t stopAllJobs(std::chrono::milliseconds grace) {
    std::list<RunningJob> jobs;
    {
        std::lock_guard lock(registry().mutex);
        jobs.swap(registry().jobs);
    }
    for (RunningJob& job : jobs) job.state->stop.request_stop();
    const auto deadline = std::chrono::steady_clock::now() + grace;
    std::size_t abandoned = 0;
    for (RunningJob& job : jobs) {
        bool finished = false;
        {
            std::unique_lock lock(job.state->mutex);
            finished = job.state->done.wait_until(lock, deadline, [&job] { return job.state->finished; });
        }
        if (finished) {
            job.thread.join();
        } else {
            // It owns what it works on and nobody waits for its answer: let it run out
            // while the program ends instead of holding the program open.
            job.thread.detach();
            ++abandoned;
        }
    }
    return abandoned;
}

Result<JobHandle> startJob(JobWork work) {
    static std::once_flag registered;
    std::call_once(registered, [] {
        // While the application object goes, everything the jobs use still exists.
        if (QCoreApplication::instance()) qAddPostRoutine(stopAtExit);
    });
    JobHandle handle;
    handle.state_ = std::make_shared<JobHandle::State>();
    std::lock_guard lock(registry().mutex);
    reapFinished(registry().jobs);
    RunningJob job{{}, handle.state_};
    try {
        job.thread = std::thread([work = std::move(work), state = handle.state_]() mutable {
            // The work and what it captured (audio copies, above all) go before the owner
            // hears that the job is finished.
            {
                JobWork running = std::move(work);
                running(state->stop.get_token());
            }
            std::lock_guard lock(state->mutex);
            state->finished = true;
            state->done.notify_all();
        });
    } catch (const std::system_error& error) {
        return Error{QString::fromLocal8Bit(error.what())};
    }
    registry().jobs.push_back(std::move(job));
    return handle;
}

}  // namespace korvani
