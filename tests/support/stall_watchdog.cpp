// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "stall_watchdog.h"

#include <algorithm>
#include <ctime>

namespace korvani::testing {
namespace {

// Measures stalls by comparing wall and CPU clocks at successive timer ticks. The CPU clock
// belongs to the calling thread, so the ticks must run on the thread being watched.
double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

}  // namespace

StallWatchdog::StallWatchdog(Tick onTick) : onTick_(std::move(onTick)) {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        const qint64 now = clock_.elapsed();
        // The first tick has no predecessor and only sets the baselines.
        if (lastWallMs_ >= 0) worstWallGapMs_ = std::max(worstWallGapMs_, now - lastWallMs_);
        lastWallMs_ = now;
        const double cpu = threadCpuMs();
        bool longest = false;
        if (lastCpuMs_ >= 0 && cpu - lastCpuMs_ > worstCpuGapMs_) {
            worstCpuGapMs_ = cpu - lastCpuMs_;
            longest = true;
        }
        lastCpuMs_ = cpu;
        ++ticks_;
        // The callback runs after the CPU reading, so its own work counts towards the next gap.
        if (onTick_) onTick_(longest);
    });
}

void StallWatchdog::start() {
    clock_.start();
    timer_.start();
}

void StallWatchdog::stop() { timer_.stop(); }

}  // namespace korvani::testing
