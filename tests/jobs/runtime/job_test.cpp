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

// The program's end asks every job to stop and waits a bounded time: a job that stops is
// joined, one that ignores its stop request is left behind instead of holding the exit.
TEST(Job, TheEndJoinsJobsThatStopAndAbandonsOneThatDoesNot) {
    auto release = std::make_shared<std::atomic<bool>>(false);
    auto stubborn = startJob([release](std::stop_token) {
        while (!*release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    auto willing = startJob([](std::stop_token stop) {
        while (!stop.stop_requested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    ASSERT_TRUE(stubborn.ok() && willing.ok());

    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(stopAllJobs(std::chrono::milliseconds(200)), 1u);
    const auto waited = std::chrono::steady_clock::now() - before;
    EXPECT_TRUE(willing->finished());
    EXPECT_FALSE(stubborn->finished());
    EXPECT_GE(waited, std::chrono::milliseconds(200));
    EXPECT_LT(waited, std::chrono::seconds(5)) << "the end waited for the stubborn job";

    *release = true;  // the abandoned job still ends on its own, detached
    stubborn->wait();
    EXPECT_EQ(stopAllJobs(std::chrono::milliseconds(0)), 0u);
}

}  // namespace
}  // namespace korvani
