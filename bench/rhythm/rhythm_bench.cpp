// The whole tempo stage (four 30-second sections of a 4-minute mono 44.1 kHz signal, each
// through the beat tracker and the second method) on one thread and spread over two. The
// signal is read from the float32 file named by KORVANI_RHYTHM_BENCH_AUDIO (run.sh passes
// the same file to the essentia.js run it compares with), or generated.
#include "core/analysis/analysis_record.h"
#include "jobs/analysis/tempo_stage.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <vector>

namespace {

using namespace korvani;

constexpr std::size_t kLength = 240 * 44100;

std::vector<float> generated() {
    // A drum bar at 124 BPM over quiet noise: kick, snare and eighth-note hats.
    std::vector<float> x(kLength);
    std::uint32_t seed = 1;
    for (std::size_t i = 0; i < kLength; ++i) {
        seed = seed * 1664525u + 1013904223u;
        x[i] = static_cast<float>(0.01 * (seed / 4294967296.0 - 0.5));
    }
    const double beat = 60.0 / 124;
    for (int b = 0; b * beat < 240; ++b) {
        for (int half = 0; half < 2; ++half) {
            const std::size_t start = static_cast<std::size_t>((b + 0.5 * half) * beat * 44100);
            const double tone = half ? 3000 : (b % 2 ? 220 : 60);
            const double gain = half ? 0.15 : 0.8;
            for (std::size_t k = 0; k < 2646 && start + k < kLength; ++k) {
                seed = seed * 1664525u + 1013904223u;
                const double env = std::exp(-static_cast<double>(k) / 529.2);
                x[start + k] += static_cast<float>(
                    gain * env * (0.5 * (seed / 2147483648.0 - 1) + 0.7 * std::sin(2 * std::numbers::pi * tone * k / 44100)));
            }
        }
    }
    return x;
}

const std::vector<float>& signal() {
    static const std::vector<float> samples = [] {
        if (const char* path = std::getenv("KORVANI_RHYTHM_BENCH_AUDIO")) {
            std::ifstream in(path, std::ios::binary);
            std::vector<float> x(kLength);
            in.read(reinterpret_cast<char*>(x.data()), static_cast<std::streamsize>(kLength * sizeof(float)));
            if (in.gcount() == static_cast<std::streamsize>(kLength * sizeof(float))) return x;
        }
        return generated();
    }();
    return samples;
}

AnalysisResult record(const Result<TempoStageOutcome>& outcome) {
    return composeAnalysisResult(*outcome, {});
}

void tempoStage(benchmark::State& state) {
    const int threads = static_cast<int>(state.range(0));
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
