// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <optional>
#include <string_view>

namespace korvani {

// The cores this process may keep busy: those its CPU affinity allows (taskset, cpusets),
// lowered to a CPU quota where one is set (a container's cgroup limit), never below 1.
// The machine's own count says nothing about either, so thread counts are sized from this.
// Read afresh on every call: an affinity can change while the program runs.
int usableCores();

// The cores a cgroup CPU limit grants, rounded up (1.5 cores of quota keep 2 threads busy
// part of the time, which beats 1 idle half): the text of a cgroup v2 `cpu.max` ("max
// 100000", "150000 100000"), or a cgroup v1 quota and period in microseconds. None when
// there is no limit or the text is not one.
std::optional<int> quotaCores(std::string_view cpuMax);
std::optional<int> quotaCores(long long quotaMicros, long long periodMicros);

}  // namespace korvani
