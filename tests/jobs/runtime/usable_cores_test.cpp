// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "jobs/runtime/ordered_sections.h"
#include "jobs/runtime/usable_cores.h"

#include <gtest/gtest.h>

#include <sched.h>

namespace korvani {
namespace {

TEST(UsableCores, QuotaTextsOfBothCgroupVersions) {
    const struct {
        const char* text;
        std::optional<int> cores;
    } cases[] = {
        {"max 100000", std::nullopt},  // no limit
        {"100000 100000", 1},
        {"150000 100000", 2},          // a part core still takes a thread
        {"50000 100000", 1},
        {"400000 100000", 4},
        {"", std::nullopt},
        {"max", std::nullopt},
        {"abc 100000", std::nullopt},
        {"100000 0", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(quotaCores(c.text), c.cores) << c.text;
    EXPECT_EQ(quotaCores(-1, 100000), std::nullopt);  // v1's "no quota"
    EXPECT_EQ(quotaCores(250000, 100000), 3);
}

// Affinity is per thread on Linux and taskset sets it for the whole process: narrowing this
// thread's mask stands for a process started under `taskset -c a,b`.
TEST(UsableCores, FollowTheAffinityNotTheMachine) {
    cpu_set_t before;
    ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    if (CPU_COUNT(&before) < 2) GTEST_SKIP() << "needs two allowed cores";
    EXPECT_LE(usableCores(), CPU_COUNT(&before));

    cpu_set_t two;
    CPU_ZERO(&two);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu) {
        if (CPU_ISSET(cpu, &before)) {
            CPU_SET(cpu, &two);
            ++taken;
        }
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof two, &two), 0);
    EXPECT_EQ(usableCores(), 2);
    EXPECT_EQ(sectionThreads(64), 2);
    EXPECT_EQ(sectionThreads(64, 5), 5);  // an explicit count is the caller's choice
    ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
}

}  // namespace
}  // namespace korvani
