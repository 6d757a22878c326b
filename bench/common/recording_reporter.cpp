// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "recording_reporter.h"

#include <cstdio>

namespace korvani::bench {

// Collects benchmark times while the console output goes on as usual, then turns pairs of them
// into ratios. ReportRuns fills two maps, which find searches by full name first and by function
// name second. printRatio therefore has to come after the benchmarks have run; with either name
// absent it prints nothing and returns false.
RecordingReporter::RecordingReporter() : ConsoleReporter(OO_None) {}

void RecordingReporter::ReportRuns(const std::vector<Run>& runs) {
    for (const Run& run : runs) {
        // Aggregate rows such as a standard deviation are not times of a run and would overwrite
        // the real ones under the function name.
        if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
        const RunTimes times{run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
        byName_[run.benchmark_name()] = times;
        byFunction_[run.run_name.function_name] = times;
    }
    ConsoleReporter::ReportRuns(runs);
}

std::optional<RunTimes> RecordingReporter::find(const std::string& name) const {
    if (const auto it = byName_.find(name); it != byName_.end()) return it->second;
    if (const auto it = byFunction_.find(name); it != byFunction_.end()) return it->second;
    return std::nullopt;
}

bool printRatio(const RecordingReporter& reporter, const std::string& what, const std::string& baseline,
                double target, RatioColumns columns) {
    const auto a = reporter.find(what);
    const auto b = reporter.find(baseline);
    if (!a || !b) return false;
    const double ratio = a->real / b->real;
    // The printed target is rounded but the comparison is not: a target of 1.1 shows as 1.
    std::printf("ratio %-*s / %-*s = %5.2f  (target <= %.0f: %s)\n", columns.what, what.c_str(), columns.baseline,
                baseline.c_str(), ratio, target, ratio <= target ? "met" : "MISSED");
    return ratio <= target;
}

}  // namespace korvani::bench
