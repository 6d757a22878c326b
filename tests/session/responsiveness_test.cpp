// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "fixtures.h"
#include "session_harness.h"

#include "stall_watchdog.h"

#include <gtest/gtest.h>

namespace korvani {
namespace {

// Reading and decoding a long file must leave the interface thread's event loop free: a
// 5 ms timer keeps firing while a 10-minute FLAC goes through the import. A responsiveness
// bound, not a speed target.
TEST(Responsiveness, EventLoopKeepsRunningWhileALongFileDecodes) {
    const QString path = fixtures::tone("s-10min.flac", 600.0, 44100, 2);
    ASSERT_FALSE(path.isEmpty());
    testing::SessionFixture f;

    testing::StallWatchdog watchdog;
    watchdog.start();
    f.add({path});
    ASSERT_TRUE(testing::waitUntil([&] { return f.at(0).status != TrackStatus::Decoding; }));
    watchdog.stop();
    ASSERT_EQ(f.at(0).status, TrackStatus::Analyzing) << qPrintable(f.at(0).message);
    EXPECT_EQ(f.at(0).buffer->frames(), 600 * 44100);
    EXPECT_GT(watchdog.ticks(), 10);
    EXPECT_LT(watchdog.worstCpuGapMs(), 50.0) << "longest busy stretch in ms over " << watchdog.ticks() << " ticks";
    EXPECT_LT(watchdog.worstWallGapMs(), 1000) << "longest wall-clock gap in ms";
}

}  // namespace
}  // namespace korvani
