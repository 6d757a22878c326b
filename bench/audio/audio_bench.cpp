// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

// Speed of the two audio operations that touch every sample, each measured against a
// baseline in the same run: encodeWav against a memcpy of its output size, the silent
// scan of detectStart against a plain max-abs pass. Prints the ratios at the end.
#include "core/audio/detect_start.h"
#include "core/audio/wav_encoder.h"
#include "recording_reporter.h"

#include <benchmark/benchmark.h>

#include <QByteArray>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

namespace {

using korvani::ChannelView;

std::vector<float> noise(std::size_t frames, float level, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(-level, level);
    std::vector<float> samples(frames);
    for (float& s : samples) s = value(random);
    return samples;
}

// 4 minutes of stereo at 44.1 kHz, loud enough that headroom -6 lowers it.
struct Track {
    static constexpr std::size_t kFrames = 4 * 60 * 44100;
    std::vector<float> left = noise(kFrames, 0.9f, 1);
    std::vector<float> right = noise(kFrames, 0.9f, 2);
    std::vector<ChannelView> views() const { return {left, right}; }
    static std::size_t wavBytes() { return 44 + kFrames * 2 * 3; }
};

// 20 minutes of stereo at 96 kHz of noise 40 dB under the -60 dB threshold: the whole
// track is scanned. Real noise rather than zeros, so no page is the shared zero page.
struct SilentTrack {
    static constexpr std::size_t kFrames = 20 * 60 * 96000;
    std::vector<float> left = noise(kFrames, 1e-5f, 3);
    std::vector<float> right = noise(kFrames, 1e-5f, 4);
    std::vector<ChannelView> views() const { return {left, right}; }
};

const Track& track() {
    static const Track instance;
    return instance;
}

const SilentTrack& silentTrack() {
    static const SilentTrack instance;
    return instance;
}

void encodeWav(benchmark::State& state) {
    const auto views = track().views();
    for (auto _ : state) {
        auto wav = korvani::encodeWav(views, 44100, 0, -6);
        benchmark::DoNotOptimize(wav.value().data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Track::wavBytes()));
}

// Same output size into a fresh buffer, as the encoder must allocate its result.
void memcpyFresh(benchmark::State& state) {
    const QByteArray source(static_cast<qsizetype>(Track::wavBytes()), '\x5a');
    for (auto _ : state) {
        QByteArray copy(source.size(), Qt::Uninitialized);
        std::memcpy(copy.data(), source.constData(), static_cast<std::size_t>(source.size()));
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Track::wavBytes()));
}

// The stricter baseline: a destination that is already mapped.
void memcpyWarm(benchmark::State& state) {
    const QByteArray source(static_cast<qsizetype>(Track::wavBytes()), '\x5a');
    QByteArray copy(source.size(), '\0');
    for (auto _ : state) {
        std::memcpy(copy.data(), source.constData(), static_cast<std::size_t>(source.size()));
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Track::wavBytes()));
}

void detectStartSilent(benchmark::State& state) {
    const auto views = silentTrack().views();
    for (auto _ : state) {
        const auto result = korvani::detectStart(views, 96000, -60);
        if (!result.silent) state.SkipWithError("expected a silent result");
        benchmark::DoNotOptimize(result);
    }
}

void maxAbsPass(benchmark::State& state) {
    const SilentTrack& audio = silentTrack();
    for (auto _ : state) {
        float peak = 0;
        for (std::size_t i = 0; i < SilentTrack::kFrames; ++i)
            peak = std::max(peak, std::max(std::fabs(audio.left[i]), std::fabs(audio.right[i])));
        benchmark::DoNotOptimize(peak);
    }
}

BENCHMARK(encodeWav)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(memcpyFresh)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(memcpyWarm)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(detectStartSilent)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(maxAbsPass)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    korvani::bench::RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("\n");
    korvani::bench::printRatio(reporter, "encodeWav", "memcpyFresh", 4);
    korvani::bench::printRatio(reporter, "encodeWav", "memcpyWarm", 4);
    korvani::bench::printRatio(reporter, "detectStartSilent", "maxAbsPass", 2);
    return 0;
}
