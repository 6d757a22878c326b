#include "fixtures.h"
#include "session_harness.h"

#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <ctime>

namespace korvani {
namespace {

double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Reading and decoding a long file must leave the interface thread's event loop free: a
// 5 ms timer keeps firing while a 10-minute FLAC goes through the import. A responsiveness
// bound, not a speed target. What counts is the CPU time the interface thread spends
// between two ticks (work that holds up the loop); the wall-clock gap on a machine shared
// with parallel builds also includes time the thread merely waited to be scheduled, so it
// only gets a coarse bound.
TEST(Responsiveness, EventLoopKeepsRunningWhileALongFileDecodes) {
    const QString path = fixtures::tone("s-10min.flac", 600.0, 44100, 2);
    ASSERT_FALSE(path.isEmpty());
    testing::SessionFixture f;

    QElapsedTimer clock;
    qint64 last = -1;
    qint64 worstGap = 0;
    double lastCpu = -1;
    double worstCpuGap = 0;
    int ticks = 0;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        if (last >= 0) worstGap = std::max(worstGap, now - last);
        last = now;
        const double cpu = threadCpuMs();
        if (lastCpu >= 0) worstCpuGap = std::max(worstCpuGap, cpu - lastCpu);
        lastCpu = cpu;
        ++ticks;
    });
    clock.start();
    timer.start();
    f.add({path});
    ASSERT_TRUE(testing::waitUntil([&] { return f.at(0).status != TrackStatus::Decoding; }));
    timer.stop();
    ASSERT_EQ(f.at(0).status, TrackStatus::Analyzing) << qPrintable(f.at(0).message);
    EXPECT_EQ(f.at(0).buffer->frames(), 600 * 44100);
    EXPECT_GT(ticks, 10);
    EXPECT_LT(worstCpuGap, 50.0) << "longest busy stretch in ms over " << ticks << " ticks";
    EXPECT_LT(worstGap, 1000) << "longest wall-clock gap in ms";
}

}  // namespace
}  // namespace korvani
