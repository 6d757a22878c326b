// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "playback/bus_gain.h"

#include <algorithm>
#include <cmath>

namespace korvani {

namespace {
constexpr double kSettled = 1e-9;
}  // namespace

BusGain::BusGain(double initial) : value_(initial), target_(initial) {}

void BusGain::setTargetAt(std::int64_t frame, double target, double timeConstantFrames) {
    const double decay = timeConstantFrames > 0 ? std::exp(-1.0 / timeConstantFrames) : 0.0;
    // Later changes at the same frame win, so insert after every change not later than it.
    int at = pendingCount_;
    while (at > 0 && pending_[static_cast<std::size_t>(at - 1)].frame > frame) --at;
    if (pendingCount_ == kMaxPending) {
        // Full: the earliest change takes effect now rather than losing the newest one.
        begin(pending_[0]);
        std::copy(pending_.begin() + 1, pending_.begin() + pendingCount_, pending_.begin());
        --pendingCount_;
        at = std::max(at - 1, 0);
    }
    std::copy_backward(pending_.begin() + at, pending_.begin() + pendingCount_, pending_.begin() + pendingCount_ + 1);
    pending_[static_cast<std::size_t>(at)] = {frame, target, decay};
    ++pendingCount_;
}

void BusGain::cancelFrom(std::int64_t frame) {
    while (pendingCount_ > 0 && pending_[static_cast<std::size_t>(pendingCount_ - 1)].frame >= frame) --pendingCount_;
}

void BusGain::begin(const Change& change) {
    target_ = change.target;
    decay_ = change.decay;
}

void BusGain::fill(std::int64_t firstFrame, float* gains, int frames) {
    int done = 0;
    while (done < frames) {
        const std::int64_t frame = firstFrame + done;
        int taken = 0;
        while (taken < pendingCount_ && pending_[static_cast<std::size_t>(taken)].frame <= frame)
            begin(pending_[static_cast<std::size_t>(taken++)]);
        if (taken > 0) {
            std::copy(pending_.begin() + taken, pending_.begin() + pendingCount_, pending_.begin());
            pendingCount_ -= taken;
        }
        int run = frames - done;
        if (pendingCount_ > 0) run = static_cast<int>(std::min<std::int64_t>(run, pending_[0].frame - frame));
        for (int i = 0; i < run; ++i) {
            gains[done + i] = static_cast<float>(value_);
            value_ = target_ + (value_ - target_) * decay_;
        }
        // Arrived: settle on the target exactly, before the distance turns subnormal and slow.
        if (std::fabs(value_ - target_) < kSettled) value_ = target_;
        done += run;
    }
}

}  // namespace korvani
