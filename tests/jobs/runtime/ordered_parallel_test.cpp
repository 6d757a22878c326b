/*
 * Checks that runOrderedParallel announces pieces in index order on the calling thread, does the
 * work of each piece once, and keeps no more pieces running at a time than the given thread count.
 * Atomic counters collect what the workers do, while the list of announcements needs no lock.
 */
#include "jobs/runtime/ordered_parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace korvani {
namespace {

TEST(OrderedParallel, AnnouncesInOrderOnTheCallerAndRunsEveryPieceOnce) {
    for (int threads : {1, 2, 3}) {
        const auto caller = std::this_thread::get_id();
        std::vector<std::size_t> announced;
        std::vector<std::atomic<int>> runs(7);
        std::atomic<int> running = 0, mostAtOnce = 0;
        runOrderedParallel(
            runs.size(), threads,
            [&](std::size_t i) {
                EXPECT_EQ(std::this_thread::get_id(), caller);
                announced.push_back(i);
            },
            [&](std::size_t i) {
                const int now = ++running;
                int seen = mostAtOnce.load();
                // Raises the maximum without losing a higher value from another thread: a failed
                // exchange reloads `seen`.
                while (now > seen && !mostAtOnce.compare_exchange_weak(seen, now)) {}
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                ++runs[i];
                --running;
            });
        EXPECT_EQ(announced, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6})) << threads;
        for (const auto& count : runs) EXPECT_EQ(count.load(), 1);
        EXPECT_LE(mostAtOnce.load(), threads);
    }
    // With no pieces, neither callback may be called.
    runOrderedParallel(0, 2, nullptr, [](std::size_t) { FAIL(); });
}

}  // namespace
}  // namespace korvani
