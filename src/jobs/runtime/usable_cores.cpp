// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "jobs/runtime/usable_cores.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

namespace korvani {
namespace {

// The whole text has to be one decimal number: "-1" parses, while an empty text, trailing
// characters or a value too large for long long give none.
std::optional<long long> wholeNumber(std::string_view text) {
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// A file that is missing or unreadable gives an empty line, which the parsers here turn into no
// limit, so callers need not test whether it exists.
std::string firstLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

#if defined(__linux__)
// 0 stands for a failed call, on which usableCores keeps the hardware count.
int affinityCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 0;
    return CPU_COUNT(&set);
}

// The limit of a cgroup applies to everything below it, so the tightest one on the way
// from the process's own group up to the root holds.
std::optional<int> tightest(const std::string& mount, std::string group, bool v2) {
    std::optional<int> cores;
    const auto take = [&cores](std::optional<int> limit) {
        if (limit && (!cores || *limit < *cores)) cores = limit;
    };
    for (;;) {
        const std::string dir = mount + group;
        if (v2) {
            take(quotaCores(firstLine(dir + "/cpu.max")));
        } else {
            const auto quota = wholeNumber(firstLine(dir + "/cpu.cfs_quota_us"));
            const auto period = wholeNumber(firstLine(dir + "/cpu.cfs_period_us"));
            if (quota && period) take(quotaCores(*quota, *period));
        }
        // Tested after reading, so the mount's own directory is read too: "/a/b" is followed by
        // "/a" and then by the empty path.
        if (group.empty() || group == "/") break;
        group.erase(group.find_last_of('/'));
    }
    return cores;
}

// The process's cgroups as /proc/self/cgroup names them: "0::/path" for the unified
// hierarchy, "N:cpu,cpuacct:/path" for the v1 CPU controller.
std::optional<int> cgroupCores() {
    std::ifstream in("/proc/self/cgroup");
    std::optional<int> cores;
    for (std::string line; std::getline(in, line);) {
        const auto first = line.find(':');
        // Without a first colon, npos + 1 wraps to 0 and the search is harmless; the next line
        // drops such a line.
        const auto second = line.find(':', first + 1);
        if (first == std::string::npos || second == std::string::npos) continue;
        const std::string controllers = line.substr(first + 1, second - first - 1);
        std::string group = line.substr(second + 1);
        if (group == "/") group.clear();
        std::optional<int> limit;
        if (controllers.empty()) {
            limit = tightest("/sys/fs/cgroup", group, true);
            // Where v1 and v2 are mounted side by side, the unified hierarchy sits one directory
            // lower.
            if (!limit) limit = tightest("/sys/fs/cgroup/unified", group, true);
        } else {
            std::istringstream names(controllers);
            bool cpu = false;
            // Whole names are compared, so "cpuset" or "cpuacct" alone does not pass for "cpu".
            for (std::string name; std::getline(names, name, ',');) cpu = cpu || name == "cpu";
            if (!cpu) continue;
            for (const char* mount : {"/sys/fs/cgroup/cpu,cpuacct", "/sys/fs/cgroup/cpu"}) {
                limit = tightest(mount, group, false);
                if (limit) break;
            }
        }
        // Several lines can each carry a limit, and the smallest wins.
        if (limit && (!cores || *limit < *cores)) cores = limit;
    }
    return cores;
}
#endif

}  // namespace

std::optional<int> quotaCores(long long quotaMicros, long long periodMicros) {
    if (quotaMicros <= 0 || periodMicros <= 0) return std::nullopt;  // v1 writes -1 for none
    return std::max(1, static_cast<int>(std::ceil(static_cast<double>(quotaMicros) / static_cast<double>(periodMicros))));
}

std::optional<int> quotaCores(std::string_view cpuMax) {
    // "150000 100000" splits into quota 150000 and period 100000, which makes 1.5 and so 2 cores.
    const auto blank = cpuMax.find(' ');
    if (blank == std::string_view::npos) return std::nullopt;
    const std::string_view quota = cpuMax.substr(0, blank);
    const auto period = wholeNumber(cpuMax.substr(blank + 1));
    if (quota == "max" || !period) return std::nullopt;
    const auto micros = wholeNumber(quota);
    return micros ? quotaCores(*micros, *period) : std::nullopt;
}

int usableCores() {
    int cores = static_cast<int>(std::thread::hardware_concurrency());
#if defined(__linux__)
    // Affinity replaces the hardware count, whereas the quota may only lower the result: 16 cores
    // with 8 allowed and a quota of 2 give 2.
    if (const int allowed = affinityCores(); allowed > 0) cores = allowed;
    if (const std::optional<int> quota = cgroupCores(); quota && *quota < cores) cores = *quota;
#endif
    // hardware_concurrency may return 0 when the count is unknown.
    return std::max(1, cores);
}

}  // namespace korvani
