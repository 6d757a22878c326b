// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace korvani::bench {

// A field of /proc/self/status in kB ("VmRSS:", "VmHWM:"), or -1.
std::int64_t statusKb(const char* field);

// Starts the peak resident size (VmHWM) afresh at the current resident size.
bool resetPeakMemory();

// User and system time of the whole process, every thread, in seconds.
double processCpuSeconds();

// Runs `measure` in a forked child, so nothing the parent allocated before counts against
// it, and returns the figures it gives; nothing when the child fails or dies.
std::optional<std::vector<double>> measureInChild(const std::function<std::vector<double>()>& measure);

}  // namespace korvani::bench
