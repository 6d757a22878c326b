// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "process_stats.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>

namespace korvani::bench {

// Reads memory and CPU counters of the calling process and runs a measurement in a forked child
// that sends its doubles back through a pipe. The counter functions describe whichever process
// calls them, so inside measureInChild's callback they act on the child. statusKb matches the
// field as a line prefix, and stoll then skips the padding and stops at the unit, so 'VmRSS:' has
// to include its colon.
std::int64_t statusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::stoll(line.substr(std::strlen(field)));
    return -1;
}

bool resetPeakMemory() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

std::optional<std::vector<double>> measureInChild(const std::function<std::vector<double>()>& measure) {
    int ends[2];
    if (pipe(ends) != 0) return std::nullopt;
    const pid_t child = fork();
    if (child < 0) {
        close(ends[0]);
        close(ends[1]);
        return std::nullopt;
    }
    if (child == 0) {
        close(ends[0]);
        const std::vector<double> figures = measure();
        const auto bytes = figures.size() * sizeof(double);
        const bool written = write(ends[1], figures.data(), bytes) == static_cast<ssize_t>(bytes);
        // _exit skips exit handlers and stdio flushing, so text the parent had buffered before the
        // fork is not printed a second time.
        _exit(written ? 0 : 1);
    }
    // read reports end of file only once no process holds the write end, so the parent must close
    // its copy before the loop. Draining the pipe before waitpid also lets a child finish whose
    // figures exceed the pipe's capacity.
    close(ends[1]);
    std::vector<double> figures;
    double value = 0;
    while (read(ends[0], &value, sizeof value) == static_cast<ssize_t>(sizeof value)) figures.push_back(value);
    close(ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return figures;
}

}  // namespace korvani::bench
