/*
 * Runs each job on its own thread and keeps the threads in one mutex-guarded list. A job raises
 * its flag once its work returns, and the next start joins and erases flagged entries. The rest
 * are joined by a Qt post routine as the application object is destroyed.
 */
#include "jobs/runtime/job_threads.h"

#include <QCoreApplication>

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace korvani {
namespace {

struct JobThread {
    std::thread thread;
    // Shared with the thread's lambda, so the flag keeps its address when the JobThread moves into
    // the list.
    std::shared_ptr<std::atomic<bool>> done = std::make_shared<std::atomic<bool>>(false);
};

struct Registry {
    std::mutex mutex;
    std::list<JobThread> threads;
};

// Never destroyed: job threads may still use it while static data is torn down.
Registry& registry() {
    static auto* instance = new Registry;
    return *instance;
}

void joinAll() {
    std::list<JobThread> threads;
    {
        std::lock_guard lock(registry().mutex);
        // Emptied under the lock but joined outside it, so a job calling startJobThread meanwhile
        // cannot deadlock with the join.
        threads.swap(registry().threads);
    }
    for (JobThread& job : threads)
        if (job.thread.joinable()) job.thread.join();
}

// Needs the registry mutex held; joining only flagged threads keeps that hold short.
void reapFinished(std::list<JobThread>& threads) {
    for (auto it = threads.begin(); it != threads.end();) {
        if (it->done->load()) {
            it->thread.join();
            it = threads.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace

Status startJobThread(std::function<void()> work) {
    static std::once_flag registered;
    std::call_once(registered, [] {
        // Joined when the application object goes, while everything the jobs use still exists.
        if (QCoreApplication::instance()) qAddPostRoutine(joinAll);
    });
    std::lock_guard lock(registry().mutex);
    reapFinished(registry().threads);
    JobThread job;
    try {
        job.thread = std::thread([work = std::move(work), done = job.done] {
            work();
            done->store(true);
        });
    } catch (const std::system_error& error) {
        return Error{QString::fromLocal8Bit(error.what())};
    }
    registry().threads.push_back(std::move(job));
    return succeeded();
}

}  // namespace korvani
