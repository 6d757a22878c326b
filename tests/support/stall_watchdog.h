// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <functional>

namespace korvani::testing {

// Measures how freely the interface thread's event loop runs: a 5 ms timer ticks while it
// watches, and it keeps the longest stretch between two ticks. What counts is the CPU time
// the thread itself spent between ticks (work that held up the loop); the wall-clock gap
// on a machine shared with parallel builds also holds time the thread merely waited to be
// scheduled, so it only deserves a coarse bound.
class StallWatchdog {
public:
    // Called on every tick; `longestSoFar` is true when this tick ended the longest busy
    // stretch seen so far.
    using Tick = std::function<void(bool longestSoFar)>;

    explicit StallWatchdog(Tick onTick = {});

    void start();
    void stop();

    int ticks() const { return ticks_; }
    double worstCpuGapMs() const { return worstCpuGapMs_; }
    qint64 worstWallGapMs() const { return worstWallGapMs_; }

private:
    Tick onTick_;
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 lastWallMs_ = -1;
    double lastCpuMs_ = -1;
    qint64 worstWallGapMs_ = 0;
    double worstCpuGapMs_ = 0;
    int ticks_ = 0;
};

}  // namespace korvani::testing
