// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

// The whole tonal stage on a 4-minute mono 44.1 kHz signal, on one thread and spread over
// two. The signal is read from the float32 file named by KORVANI_TONAL_BENCH_AUDIO (run.sh
// passes the same file to the essentia.js run it compares with), or generated (chords over
// noise).
#include "jobs/analysis/tonality_stage.h"
#include "signals.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace korvani;

constexpr std::size_t kLength = 240 * 44100;

// Read once; empty when the file named by the variable cannot be read.
const std::vector<float>& signal() {
    static const std::vector<float> samples =
        bench::signalFromEnvironment("KORVANI_TONAL_BENCH_AUDIO", kLength, bench::chords).value_or(std::vector<float>{});
    return samples;
}

bool sameFields(const TonalStageFields& a, const TonalStageFields& b) {
    return a.keys == b.keys && a.keyVariable == b.keyVariable && a.tonalSegments == b.tonalSegments &&
           a.tonalErrors == b.tonalErrors && a.tuning == b.tuning && a.tuningErrors == b.tuningErrors &&
           a.tonalCoverageSeconds == b.tonalCoverageSeconds;
}

void tonalStage(benchmark::State& state) {
    const int threads = static_cast<int>(state.range(0));
    if (signal().empty()) return state.SkipWithError("cannot read the 4-minute signal of KORVANI_TONAL_BENCH_AUDIO");
    static const auto single = analyzeTonality(signal(), {}, {.threads = 1});
    for (auto _ : state) {
        auto fields = analyzeTonality(signal(), {}, {.threads = threads});
        benchmark::DoNotOptimize(fields);
        if (!fields.ok() || !single.ok() || !sameFields(*fields, *single)) {
            state.SkipWithError("result differs from the single-thread run");
            break;
        }
    }
    state.counters["audio_s"] = static_cast<double>(kLength) / 44100;
}

BENCHMARK(tonalStage)->Arg(1)->Arg(2)->Unit(benchmark::kSecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
