// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "jobs/runtime/job.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace korvani {
namespace {

TEST(Job, AStopRequestReachesTheWorkAndWaitReturnsOnceItsCapturesAreGone) {
    auto audio = std::make_shared<int>(0);  // stands for a job's copy of the signal
    std::atomic<bool> sawStop = false;
    Result<JobHandle> job = startJob([audio, &sawStop](std::stop_token stop) {
        while (!stop.stop_requested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        sawStop = true;
    });
    ASSERT_TRUE(job.ok());
    EXPECT_FALSE(job->finished());
    job->requestStop();
    job->wait();
    EXPECT_TRUE(sawStop.load());
    EXPECT_TRUE(job->finished());
    EXPECT_EQ(audio.use_count(), 1) << "the finished job still holds what it captured";

    const JobHandle none;  // no job: nothing to stop or wait for
    none.requestStop();
    none.wait();
    EXPECT_TRUE(none.finished());
}

}  // namespace
}  // namespace korvani
