// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

// What the audio output's real-time thread spends on one 256-frame block at 48 kHz: one
// looping track (at the output's rate, and resampled from 44.1 kHz) with a dense click
// pattern, four clicks sounding at once, each scheduled with the mix as the metronome does.
// The baseline is a plain copy of the same frames in the same run. Prints each as a
// fraction of the block's real-time duration (5.33 ms; target below 5 %) and the ratio to
// the copy.
#include "core/audio/click_sound.h"
#include "playback/audio_engine.h"
#include "recording_reporter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace korvani;

constexpr int kOutputRate = 48000;
constexpr int kBlock = 256;
constexpr double kBlockSeconds = static_cast<double>(kBlock) / kOutputRate;
// A click every 17.5 ms: with 70 ms per click, four sound at any moment.
constexpr double kClickSpacing = 0.0175;

SharedAudio stereoTrack(int rate, double seconds) {
    auto audio = std::make_shared<DecodedAudio>();
    audio->sampleRate = rate;
    const auto frames = static_cast<std::size_t>(seconds * rate);
    audio->channels.assign(2, std::vector<float>(frames));
    for (std::size_t i = 0; i < frames; ++i) {
        audio->channels[0][i] = static_cast<float>(0.3 * std::sin(0.01 * static_cast<double>(i)));
        audio->channels[1][i] = static_cast<float>(0.3 * std::sin(0.013 * static_cast<double>(i)));
    }
    return audio;
}

void renderWithClicks(benchmark::State& state, int trackRate) {
    AudioEngine engine(kOutputRate);
    const SharedAudio track = stereoTrack(trackRate, 20);
    if (!engine.startSource(track, 0, 0, LoopRange{0, static_cast<std::int64_t>(track->frames())})) {
        state.SkipWithError("source refused");
        return;
    }
    std::vector<float> block(2 * kBlock);
    double nextClick = 0;
    std::int64_t beat = 0;
    for (auto _ : state) {
        // The interface thread's part, a queue push per request, kept in: it is small, and
        // the render thread pays for applying every one of them.
        const double now = engine.currentTime();
        while (nextClick < now + 0.12) {
            const bool accented = beat++ % 4 == 0;
            engine.cancelBusChanges(Bus::Music, now);
            engine.cancelBusChanges(Bus::Click, now);
            engine.setBusTarget(Bus::Music, 0.4, now, 0.012);
            engine.setBusTarget(Bus::Click, 0.6, now, 0.012);
            (void)engine.scheduleClick(nextClick, nextClick + kClickLength, clickFrequency(accented), clickPeak(accented));
            nextClick += kClickSpacing;
        }
        engine.render(block.data(), kBlock);
        benchmark::DoNotOptimize(block.data());
        benchmark::ClobberMemory();
    }
    if (engine.droppedClicks() != 0) state.SkipWithError("clicks dropped");
}

void renderBlock(benchmark::State& state) { renderWithClicks(state, kOutputRate); }
void renderBlockResampled(benchmark::State& state) { renderWithClicks(state, 44100); }

// The same frames copied as they are, block after block.
void copyBlock(benchmark::State& state) {
    const SharedAudio track = stereoTrack(kOutputRate, 20);
    std::vector<float> block(2 * kBlock);
    std::size_t position = 0;
    const std::size_t frames = static_cast<std::size_t>(track->frames());
    for (auto _ : state) {
        if (position + kBlock > frames) position = 0;
        for (int c = 0; c < 2; ++c)
            std::memcpy(block.data() + c * kBlock, track->channels[static_cast<std::size_t>(c)].data() + position,
                        kBlock * sizeof(float));
        position += kBlock;
        benchmark::DoNotOptimize(block.data());
        benchmark::ClobberMemory();
    }
}

BENCHMARK(renderBlock)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(renderBlockResampled)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(copyBlock)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2.0);

void printRealTimeShare(const bench::RecordingReporter& reporter, const std::string& what) {
    const auto run = reporter.find(what);
    if (!run) return;
    const double share = run->real * 1e-6 / kBlockSeconds;  // the runs are in microseconds
    std::printf("share %-20s of a block's real time = %6.3f %%  (target < 5 %%: %s)\n", what.c_str(), 100 * share,
                share < 0.05 ? "met" : "MISSED");
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    bench::RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("\n");
    printRealTimeShare(reporter, "renderBlock");
    printRealTimeShare(reporter, "renderBlockResampled");
    printRealTimeShare(reporter, "copyBlock");
    bench::printRatio(reporter, "renderBlock", "copyBlock", 200, {20, 10});
    bench::printRatio(reporter, "renderBlockResampled", "copyBlock", 400, {20, 10});
    return 0;
}
