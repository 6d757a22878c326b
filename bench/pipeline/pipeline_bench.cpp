// The whole analysis stage on a decoded 4-minute stereo 44.1 kHz track, with the analysis
// job's sections on one thread and on two (the key cross-check always has its own). The
// track is read from the interleaved stereo float32 file named by
// KORVANI_PIPELINE_BENCH_AUDIO (run.sh makes it and times essentia.js on the same music),
// or generated. Besides wall time, the process's CPU time over all threads is reported.
#include "stage_runner.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <vector>

namespace {

using namespace korvani;

constexpr std::size_t kFrames = 240 * 44100;

SharedAudio generated() {
    // Chords changing every two seconds on a beat at 124 BPM; the right channel a little
    // quieter with more noise.
    auto audio = std::make_shared<DecodedAudio>();
    audio->sampleRate = 44100;
    audio->channels.assign(2, std::vector<float>(kFrames));
    const int roots[] = {0, 5, 7, 9, 2, 7, 0, 4};
    std::uint32_t seed = 1;
    const double beat = 60.0 / 124;
    for (std::size_t i = 0; i < kFrames; ++i) {
        const double t = static_cast<double>(i) / 44100;
        const int root = roots[static_cast<std::size_t>(t / 2) % 8];
        double v = 0;
        for (int d : {0, 4, 7})
            v += 0.1 * std::sin(2 * std::numbers::pi * 130.81 * std::pow(2.0, (root + d) / 12.0) * t);
        const double inBeat = std::fmod(t, beat);
        v += 0.4 * std::sin(2 * std::numbers::pi * 55 * inBeat) * std::exp(-25 * inBeat);
        seed = seed * 1664525u + 1013904223u;
        const double noise = seed / 4294967296.0 - 0.5;
        audio->channels[0][i] = static_cast<float>(v + 0.01 * noise);
        audio->channels[1][i] = static_cast<float>(0.9 * v + 0.03 * noise);
    }
    return audio;
}

const SharedAudio& track() {
    static const SharedAudio audio = []() -> SharedAudio {
        if (const char* path = std::getenv("KORVANI_PIPELINE_BENCH_AUDIO")) {
            std::ifstream in(path, std::ios::binary);
            std::vector<float> interleaved(kFrames * 2);
            in.read(reinterpret_cast<char*>(interleaved.data()),
                    static_cast<std::streamsize>(interleaved.size() * sizeof(float)));
            if (in.gcount() == static_cast<std::streamsize>(interleaved.size() * sizeof(float))) {
                auto audio = std::make_shared<DecodedAudio>();
                audio->sampleRate = 44100;
                audio->channels.assign(2, std::vector<float>(kFrames));
                for (std::size_t i = 0; i < kFrames; ++i) {
                    audio->channels[0][i] = interleaved[2 * i];
                    audio->channels[1][i] = interleaved[2 * i + 1];
                }
                return audio;
            }
        }
        return generated();
    }();
    return audio;
}

double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void analysisStage(benchmark::State& state) {
    const int threads = static_cast<int>(state.range(0));
    const SharedAudio& audio = track();
    double cpu = 0;
    for (auto _ : state) {
        const double before = processCpuSeconds();
        AnalysisOutcome outcome = bench::runStage(audio, threads);
        cpu += processCpuSeconds() - before;
        const auto* success = std::get_if<AnalysisSuccess>(&outcome);
        if (success == nullptr) {
            state.SkipWithError(qPrintable(std::get<AnalysisFailure>(outcome).message));
            break;
        }
        benchmark::DoNotOptimize(success->bpm);
        state.counters["bpm"] = success->bpm;
    }
    state.counters["process_cpu_s"] = cpu / static_cast<double>(state.iterations());
    state.counters["audio_s"] = static_cast<double>(kFrames) / 44100;
}

BENCHMARK(analysisStage)->Arg(1)->Arg(2)->Unit(benchmark::kSecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
