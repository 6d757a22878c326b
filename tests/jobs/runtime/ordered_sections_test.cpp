// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "jobs/runtime/ordered_sections.h"
#include "jobs/runtime/usable_cores.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace korvani {
namespace {

// Tests running numbered sections on a limited number of threads. One callback announces each
// section in index order on the calling thread, the other does its work, possibly on another
// thread. A stop token keeps further sections from starting, and the thread count follows the
// usable cores unless the caller gives one.
TEST(OrderedSections, AnnouncesInOrderOnTheCallerAndRunsEverySectionOnce) {
    for (int threads : {1, 2, 3}) {
        const auto caller = std::this_thread::get_id();
        std::vector<std::size_t> announced;
        std::vector<std::atomic<int>> runs(7);
        std::atomic<int> running = 0, mostAtOnce = 0;
        runOrderedSections(
            runs.size(), threads,
            [&](std::size_t i) {
                EXPECT_EQ(std::this_thread::get_id(), caller);
                announced.push_back(i);
            },
            [&](std::size_t i) {
                const int now = ++running;
                int seen = mostAtOnce.load();
                // Raises the maximum without a lock. A failed exchange reloads seen, so the loop
                // ends as soon as another thread has stored a value at least as large.
                while (now > seen && !mostAtOnce.compare_exchange_weak(seen, now)) {}
                // Keeps sections open long enough to overlap, so that too many at once would show.
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                ++runs[i];
                --running;
            });
        EXPECT_EQ(announced, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6})) << threads;
        for (const auto& count : runs) EXPECT_EQ(count.load(), 1);
        EXPECT_LE(mostAtOnce.load(), threads);
    }
    // With no sections neither callback is called, so the announcer may be null.
    runOrderedSections(0, 2, nullptr, [](std::size_t) { FAIL(); });
}

TEST(OrderedSections, NoSectionStartsAfterAStopRequest) {
    for (int threads : {1, 2}) {
        std::stop_source stop;
        std::atomic<int> ran = 0;
        const bool all = runOrderedSections(
            6, threads, [&](std::size_t i) { if (i == 2) stop.request_stop(); },
            [&](std::size_t) { ++ran; }, stop.get_token());
        EXPECT_FALSE(all) << threads;
        // The section announced when the stop came still runs; none after it starts.
        EXPECT_EQ(ran.load(), 3) << threads;
    }
}

TEST(OrderedSections, ThreadsFollowTheUsableCoresUpToTheSections) {
    const int machine = usableCores();
    EXPECT_EQ(sectionThreads(0), 1);
    EXPECT_EQ(sectionThreads(1), 1);
    EXPECT_EQ(sectionThreads(64), machine);
    // The smaller of sections and requested threads wins, 3 of 8 here and 2 of 8 below.
    EXPECT_EQ(sectionThreads(3, 8), 3);
    EXPECT_EQ(sectionThreads(8, 2), 2);
}

}  // namespace
}  // namespace korvani
