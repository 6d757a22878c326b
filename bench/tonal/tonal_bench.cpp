// The whole tonal stage on a 4-minute mono 44.1 kHz signal, on one thread and spread over
// two. The signal is read from the float32 file named by KORVANI_TONAL_BENCH_AUDIO (run.sh
// passes the same file to the essentia.js run it compares with), or generated.
#include "jobs/analysis/tonality_stage.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <vector>

namespace {

using namespace korvani;

constexpr std::size_t kLength = 240 * 44100;

std::vector<float> generated() {
    // Chords changing every two seconds over a little noise, so every section is tonal.
    std::vector<float> x(kLength);
    const int roots[] = {0, 5, 7, 9, 2, 7, 0, 4};
    std::uint32_t seed = 1;
    for (std::size_t i = 0; i < kLength; ++i) {
        const double t = static_cast<double>(i) / 44100;
        const int root = roots[static_cast<std::size_t>(t / 2) % 8];
        double v = 0;
        for (int d : {0, 4, 7})
            v += 0.1 * std::sin(2 * std::numbers::pi * 130.81 * std::pow(2.0, (root + d) / 12.0) * t);
        seed = seed * 1664525u + 1013904223u;
        x[i] = static_cast<float>(v + 0.01 * (seed / 4294967296.0 - 0.5));
    }
    return x;
}

const std::vector<float>& signal() {
    static const std::vector<float> samples = [] {
        if (const char* path = std::getenv("KORVANI_TONAL_BENCH_AUDIO")) {
            std::ifstream in(path, std::ios::binary);
            std::vector<float> x(kLength);
            in.read(reinterpret_cast<char*>(x.data()), static_cast<std::streamsize>(kLength * sizeof(float)));
            if (in.gcount() == static_cast<std::streamsize>(kLength * sizeof(float))) return x;
        }
        return generated();
    }();
    return samples;
}

bool sameFields(const TonalStageFields& a, const TonalStageFields& b) {
    return a.keys == b.keys && a.keyVariable == b.keyVariable && a.tonalSegments == b.tonalSegments &&
           a.tonalErrors == b.tonalErrors && a.tuning == b.tuning && a.tuningErrors == b.tuningErrors &&
           a.tonalCoverageSeconds == b.tonalCoverageSeconds;
}

void tonalStage(benchmark::State& state) {
    const int threads = static_cast<int>(state.range(0));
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
