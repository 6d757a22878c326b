// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later
#include "dsp/rhythm/percival_bpm_estimator.h"
#include "dsp/rhythm/rhythm_extractor.h"
#include "rhythm_signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace korvani::dsp {
namespace {

using testing::clickTrack;

TEST(RhythmExtractor, ClickTrackAt120GivesItsTempoAndTicksOnTheClicks) {
    std::vector<double> hits;
    const auto x = clickTrack(120, 30, 0.25, &hits);
    const Rhythm r = rhythmExtractor(x, {.minTempo = 40, .maxTempo = 240});
    EXPECT_NEAR(r.bpm, 120.0, 0.05);
    EXPECT_GT(r.confidence, 3.5f);  // "excellent" on the reference's scale

    // One tick per click, and no tick away from a click, after the first two seconds (the
    // decoder settles on the phase over the first beats). The
    // chosen sequence may trail the attacks by up to about 35 ms, as the reference's does
    // (the information-gain function looks five frames ahead of the value it reports).
    ASSERT_GE(r.ticks.size(), 55u);
    auto near = [](const auto& from, double t) {
        int count = 0;
        for (auto v : from) count += std::fabs(static_cast<double>(v) - t) < 0.045;
        return count;
    };
    for (double h : hits) {
        if (h <= 2) continue;
        EXPECT_EQ(near(r.ticks, h), 1) << "click at " << h;
    }
    for (float t : r.ticks) {
        if (t <= 2) continue;
        EXPECT_EQ(near(hits, t), 1) << "tick at " << t;
    }
}

TEST(RhythmExtractor, ShortAndEmptyInputGiveNoTempo) {
    EXPECT_EQ(rhythmExtractor({}).bpm, 0.0f);
    const auto blip = clickTrack(120, 0.5);
    const Rhythm r = rhythmExtractor(blip);
    EXPECT_TRUE(std::isfinite(r.bpm));
    EXPECT_TRUE(std::is_sorted(r.ticks.begin(), r.ticks.end()));
}

TEST(PercivalBpmEstimator, FindsClickTempiAndNothingInTooShortInput) {
    const PercivalParams params{.maxBpm = 240, .minBpm = 40};
    for (double bpm : {93.5, 128.0}) EXPECT_NEAR(percivalBpmEstimator(clickTrack(bpm, 20), params), bpm, 0.5) << bpm;
    EXPECT_EQ(percivalBpmEstimator(std::vector<float>(1000, 0.1f), params), 0.0f);
}

}  // namespace
}  // namespace korvani::dsp
