// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

// The whole analysis stage on a decoded 4-minute stereo 44.1 kHz track, as the program runs
// it (the stage's default options: the analysis job's sections spread over the machine's
// cores, the key cross-check on its own thread) and, for the scaling, with the sections on
// one thread. The track is read from the interleaved stereo float32 file named by
// KORVANI_PIPELINE_BENCH_AUDIO (run.sh makes it and times essentia.js on the same music),
// or generated. Besides wall time, the process's CPU time over all threads is reported.
#include "process_stats.h"
#include "signals.h"
#include "stage_runner.h"

#include <benchmark/benchmark.h>

#include <optional>
#include <vector>

namespace {

using namespace korvani;

constexpr std::size_t kFrames = 240 * 44100;

// Stereo from the interleaved file, or from the generated chords on a beat with the right
// channel at 0.9, as run.sh makes its file; null when the named file cannot be read.
const SharedAudio& track() {
    static const SharedAudio audio = []() -> SharedAudio {
        const auto interleaved = bench::signalFromEnvironment("KORVANI_PIPELINE_BENCH_AUDIO", 2 * kFrames, [](std::size_t) {
            const std::vector<float> mono = bench::chordsOnBeat(kFrames);
            std::vector<float> stereo(2 * kFrames);
            for (std::size_t i = 0; i < kFrames; ++i) {
                stereo[2 * i] = mono[i];
                stereo[2 * i + 1] = 0.9f * mono[i];
            }
            return stereo;
        });
        if (!interleaved) return nullptr;
        auto decoded = std::make_shared<DecodedAudio>();
        decoded->sampleRate = 44100;
        decoded->channels.assign(2, std::vector<float>(kFrames));
        for (std::size_t i = 0; i < kFrames; ++i) {
            decoded->channels[0][i] = (*interleaved)[2 * i];
            decoded->channels[1][i] = (*interleaved)[2 * i + 1];
        }
        return decoded;
    }();
    return audio;
}

// The program's own run, which every other configuration must agree with.
const AnalysisOutcome& programOutcome() {
    static const AnalysisOutcome outcome = bench::runStage(track());
    return outcome;
}

void analysisStage(benchmark::State& state, std::optional<int> sectionThreads) {
    if (!track()) return state.SkipWithError("cannot read the 4-minute track of KORVANI_PIPELINE_BENCH_AUDIO");
    const auto* expected = std::get_if<AnalysisSuccess>(&programOutcome());
    if (expected == nullptr) return state.SkipWithError(qPrintable(std::get<AnalysisFailure>(programOutcome()).message));
    double cpu = 0;
    for (auto _ : state) {
        const double before = bench::processCpuSeconds();
        AnalysisOutcome outcome = bench::runStage(track(), sectionThreads);
        cpu += bench::processCpuSeconds() - before;
        const auto* success = std::get_if<AnalysisSuccess>(&outcome);
        if (success == nullptr || !(success->result == expected->result)) {
            state.SkipWithError("the outcome differs from the program's own run");
            break;
        }
        benchmark::DoNotOptimize(success->bpm);
    }
    state.counters["process_cpu_s"] = cpu / static_cast<double>(state.iterations());
    state.counters["audio_s"] = static_cast<double>(kFrames) / 44100;
    state.counters["bpm"] = expected->bpm;
}

BENCHMARK_CAPTURE(analysisStage, program, std::nullopt)->Unit(benchmark::kSecond)->Iterations(3)->UseRealTime();
BENCHMARK_CAPTURE(analysisStage, one_section_thread, 1)->Unit(benchmark::kSecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
