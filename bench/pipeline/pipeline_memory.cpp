// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

// Peak memory of the whole analysis stage, run as the program runs it (its default options),
// on a 20-minute mono 96 kHz track, on top of the decoded audio itself: the process's
// high-water mark (VmHWM) is reset once the track is in memory, and read again after the
// stage has answered.
//   pipeline_memory [minutes]
#include "media/analysis_resampler.h"
#include "process_stats.h"
#include "stage_runner.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

int main(int argc, char** argv) {
    using namespace korvani;
    using bench::resetPeakMemory;
    using bench::statusKb;
    const double minutes = argc > 1 ? std::atof(argv[1]) : 20.0;
    bench::ensureApplication();
    auto audio = std::make_shared<DecodedAudio>();
    audio->sampleRate = 96000;
    const auto frames = static_cast<std::size_t>(minutes * 60 * audio->sampleRate);
    audio->channels.assign(1, std::vector<float>(frames));
    std::uint32_t seed = 7;
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / audio->sampleRate;
        const double beat = std::fmod(t, 0.5);
        seed = seed * 1664525u + 1013904223u;
        audio->channels[0][i] = static_cast<float>(0.2 * std::sin(2 * std::numbers::pi * 220 * t) +
                                                   0.1 * std::sin(2 * std::numbers::pi * 277.18 * t) +
                                                   0.4 * std::sin(2 * std::numbers::pi * 55 * beat) * std::exp(-25 * beat) +
                                                   0.01 * (seed / 4294967296.0 - 0.5));
    }
    const double decodedMb = static_cast<double>(audio->memoryCost()) / (1024.0 * 1024.0);
    if (!resetPeakMemory()) {
        std::fprintf(stderr, "cannot reset the peak (/proc/self/clear_refs)\n");
        return 1;
    }
    const long before = statusKb("VmHWM:");
    const SharedAudio shared = audio;
    audio.reset();
    // The preparation alone: a mono track is resampled straight from its channel.
    const double preparedMb = [&] {
        auto mono = resampleForAnalysis(ChannelView(shared->channels.front()), shared->sampleRate);
        return mono ? static_cast<double>(statusKb("VmHWM:") - before) / 1024.0 : -1.0;
    }();
    resetPeakMemory();
    const long beforeStage = statusKb("VmHWM:");
    AnalysisOutcome outcome = bench::runStage(shared);
    const long after = statusKb("VmHWM:") - beforeStage + before;
    if (const auto* failure = std::get_if<AnalysisFailure>(&outcome)) {
        std::fprintf(stderr, "the stage failed: %s\n", qPrintable(failure->message));
        return 1;
    }
    const double extraMb = static_cast<double>(after - before) / 1024.0;
    std::printf("decoded audio %.1f MiB (%.0f min mono 96 kHz); peak before the stage %.1f MiB, during it %.1f MiB\n",
                decodedMb, minutes, before / 1024.0, after / 1024.0);
    std::printf("resampling alone: %.1f MiB = %.2fx\n", preparedMb, preparedMb / decodedMb);
    std::printf("stage peak on top of the decoded audio: %.1f MiB = %.2fx the decoded audio (target 1.5x)\n", extraMb,
                extraMb / decodedMb);
    return 0;
}
