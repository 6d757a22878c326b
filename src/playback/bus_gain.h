// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <array>
#include <cstdint>

namespace korvani {

// The level of one bus on the render thread: it moves towards a target with a first-order
// time constant from a given frame on, v(f0 + n) = target + (v(f0) − target) · e^(−n / τ),
// and changes scheduled from a frame on can be cancelled. Fixed storage, so it never
// allocates while rendering.
class BusGain {
public:
    static constexpr int kMaxPending = 16;

    explicit BusGain(double initial = 1.0);

    // From `frame` on, approach `target` with the time constant `timeConstantFrames`.
    void setTargetAt(std::int64_t frame, double target, double timeConstantFrames);
    // Drops the changes that would begin at `frame` or later; one already under way goes on.
    void cancelFrom(std::int64_t frame);

    // The level at each of `frames` frames from `firstFrame`, advancing the state.
    void fill(std::int64_t firstFrame, float* gains, int frames);

    double value() const { return value_; }

private:
    struct Change {
        std::int64_t frame = 0;
        double target = 0;
        double decay = 1;  // per frame
    };

    void begin(const Change& change);

    std::array<Change, kMaxPending> pending_{};  // sorted by frame
    int pendingCount_ = 0;
    double value_;
    double target_;
    double decay_ = 1;
};

}  // namespace korvani
