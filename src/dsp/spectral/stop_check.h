// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include <exception>
#include <functional>

namespace korvani::dsp {

// Thrown out of a long algorithm once the work it serves has been asked to stop.
class Stopped final : public std::exception {
public:
    const char* what() const noexcept override { return "stopped"; }
};

// While a scope lives, the long algorithms that run on its thread ask `stopRequested` between
// frame blocks and throw Stopped once it answers yes, so a job that is no longer wanted ends
// within moments even in the middle of one section. Outside any scope nothing stops early.
// Scopes nest; the innermost one counts. The question is a plain function, so the algorithms
// know nothing of the threads that run them.
class StopScope {
public:
    explicit StopScope(std::function<bool()> stopRequested);
    ~StopScope();
    StopScope(const StopScope&) = delete;
    StopScope& operator=(const StopScope&) = delete;

private:
    std::function<bool()> stopRequested_;
    const std::function<bool()>* outer_;
};

// Throws Stopped when the innermost scope of this thread has been asked to stop.
void throwIfStopped();

}  // namespace korvani::dsp
