// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

// A track whose rate is not the output's: it is converted while it plays and must keep its
// pitch, its length, its place on the clock and a seamless loop.
#include "playback/offline_renderer.h"
#include "playback_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace korvani {
namespace {

using testing::sineAudio;

constexpr double kTone = 441.0;

// The 441 Hz tone as it should sound at `rate` for output frame n of a playback that
// started at track frame `offset` of a 44100 Hz track, amplitude 0.5.
double idealTone(std::int64_t n, int rate, double offset) {
    const double seconds = static_cast<double>(n) / rate + offset / 44100;
    return 0.5 * std::sin(2 * std::numbers::pi * kTone * seconds);
}

TEST(ResampledSource, KeepsPitchLengthAndPlaceOnTheClock) {
    for (const int outputRate : {48000, 32000}) {
        OfflineRenderer output(outputRate);
        const auto id = output.engine().startSource(sineAudio(44100, 44100, kTone), 0, 0, std::nullopt);
        ASSERT_TRUE(id);
        std::vector<SourceId> ended;
        while (ended.empty() && output.left().size() < static_cast<std::size_t>(2 * outputRate)) {
            output.renderBlock();
            ended = output.engine().takeEndedSources();
        }
        ASSERT_EQ(ended, std::vector<SourceId>{*id}) << outputRate;
        const auto& out = output.left();
        // One second of sound: the last frame that is not silent is within a few frames of
        // the second's end (the filter's tail rings out right after it).
        std::int64_t last = static_cast<std::int64_t>(out.size()) - 1;
        while (last > 0 && std::fabs(out[static_cast<std::size_t>(last)]) < 1e-3) --last;
        EXPECT_NEAR(static_cast<double>(last), outputRate, 8) << outputRate;
        // Pitch and phase: the samples follow the ideal tone at the output rate, from the
        // first frames on, so the source is neither early nor late on the clock.
        double worst = 0;
        for (std::int64_t n = 64; n < outputRate - 64; ++n)
            worst = std::max(worst, std::fabs(out[static_cast<std::size_t>(n)] - idealTone(n, outputRate, 0)));
        EXPECT_LT(worst, 2e-3) << outputRate;
    }
}

// 4400 frames at 44100 Hz hold exactly 44 periods of the tone, so looped they continue it
// without a seam; any gap, repeated frame or glitch at the wrap shows against the ideal.
TEST(ResampledSource, LoopStaysSeamlessAtTheOutputRate) {
    OfflineRenderer output(48000);
    const double offset = 1000;
    ASSERT_TRUE(output.engine().startSource(sineAudio(44100, 20000, kTone), 0, 1000, LoopRange{1000, 5400}));
    const std::int64_t threeCycles = std::llround(3 * 4400.0 / 44100 * 48000);
    output.renderFrames(threeCycles + 256);
    double worst = 0;
    for (std::int64_t n = 64; n < threeCycles; ++n)
        worst = std::max(worst, std::fabs(output.left()[static_cast<std::size_t>(n)] - idealTone(n, 48000, offset)));
    EXPECT_LT(worst, 2e-3);
    EXPECT_TRUE(output.engine().takeEndedSources().empty());
}

TEST(ResampledSource, LateStartFollowsTheClock) {
    OfflineRenderer output(48000);
    output.renderFrames(1024);
    // Asked to start at frame 0 of the clock, arriving at frame 1024.
    ASSERT_TRUE(output.engine().startSource(sineAudio(44100, 44100, kTone), 0, 0, std::nullopt));
    output.renderFrames(4096);
    double worst = 0;
    for (std::int64_t n = 1024; n < 5120; ++n)
        worst = std::max(worst, std::fabs(output.left()[static_cast<std::size_t>(n)] - idealTone(n, 48000, 0)));
    EXPECT_LT(worst, 2e-3);
}

}  // namespace
}  // namespace korvani
