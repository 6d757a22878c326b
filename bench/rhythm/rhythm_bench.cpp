// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

// The whole tempo stage (four 30-second sections of a 4-minute mono 44.1 kHz signal, each
// through the beat tracker and the second method) on one thread and spread over two. The
// signal is read from the float32 file named by KORVANI_RHYTHM_BENCH_AUDIO (run.sh passes
// the same file to the essentia.js run it compares with), or generated (a drum track).
#include "core/analysis/analysis_record.h"
#include "jobs/analysis/tempo_stage.h"
#include "signals.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace korvani;

constexpr std::size_t kLength = 240 * 44100;

// Read once; empty when the file named by the variable cannot be read.
const std::vector<float>& signal() {
    static const std::vector<float> samples =
        bench::signalFromEnvironment("KORVANI_RHYTHM_BENCH_AUDIO", kLength, bench::drums).value_or(std::vector<float>{});
    return samples;
}

AnalysisResult record(const Result<TempoStageOutcome>& outcome) {
    return composeAnalysisResult(*outcome, {});
}

void tempoStage(benchmark::State& state) {
    const int threads = static_cast<int>(state.range(0));
    if (signal().empty()) return state.SkipWithError("cannot read the 4-minute signal of KORVANI_RHYTHM_BENCH_AUDIO");
    static const auto single = analyzeTempo(signal(), {}, {.threads = 1});
    for (auto _ : state) {
        auto outcome = analyzeTempo(signal(), {}, {.threads = threads});
        benchmark::DoNotOptimize(outcome);
        if (!outcome.ok() || !single.ok() || !(record(outcome) == record(single))) {
            state.SkipWithError("result differs from the single-thread run");
            break;
        }
    }
    state.counters["audio_s"] = 120;  // four 30-second sections
    if (single.ok()) state.counters["bpm"] = record(single).bpm;
}

BENCHMARK(tempoStage)->Arg(1)->Arg(2)->Unit(benchmark::kSecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
