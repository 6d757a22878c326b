// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace korvani::bench {

// Times per iteration of one benchmark run, in the run's time unit.
struct RunTimes {
    double real = 0;
    double cpu = 0;  // steadier than wall time on a machine shared with other work
};

// The console output as usual, and every successful run's times kept, so a program can
// print its ratios against the baselines measured in the same run once all have run.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    RecordingReporter();
    void ReportRuns(const std::vector<Run>& runs) override;

    // By the run's full name ("memcpyCrc/iterations:3/real_time") or by its function name
    // ("memcpyCrc"), which names the last run of that function. Nothing for a run that
    // failed or did not run.
    std::optional<RunTimes> find(const std::string& name) const;
    const std::map<std::string, RunTimes>& runs() const { return byName_; }

private:
    std::map<std::string, RunTimes> byName_;
    std::map<std::string, RunTimes> byFunction_;
};

// Column widths of printRatio's line.
struct RatioColumns {
    int what = 18;
    int baseline = 12;
};

// "ratio <what> / <baseline> = r  (target <= t: met|MISSED)" with the real times' ratio;
// nothing when either run is missing. Returns whether the target was met.
bool printRatio(const RecordingReporter& reporter, const std::string& what, const std::string& baseline,
                double target, RatioColumns columns = {});

}  // namespace korvani::bench
