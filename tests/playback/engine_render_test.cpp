// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

// The engine rendered offline block by block: sources, bus levels and click voices checked
// sample by sample against what they must produce.
#include "core/audio/click_sound.h"
#include "playback/offline_renderer.h"
#include "playback_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace korvani {
namespace {

using testing::constantAudio;
using testing::rampAudio;

constexpr int kRate = 44100;

TEST(EngineRender, SourceStartsAtItsFrameAndLoopsWithoutGapOrRepeat) {
    struct Case {
        const char* what;
        std::int64_t startFrame;  // on the output clock
        std::int64_t offset;
        LoopRange loop;
        int channels;
    };
    // Loop lengths that are no multiple of the 256-frame block, so wraps fall inside blocks.
    const Case cases[] = {
        {"mid-block start, stereo", 300, 2000, {2000, 2600}, 2},
        {"offset before the loop plays into it", 0, 1500, {2000, 2600}, 2},
        {"loop up to the track's end", 512, 9000, {9000, 10000}, 1},
        {"two-frame loop", 7, 4, {4, 6}, 1},
    };
    for (const Case& c : cases) {
        OfflineRenderer output(kRate);
        const SharedAudio audio = rampAudio(kRate, 10000, c.channels);
        // Clock time of the start frame, as the caller gives it.
        ASSERT_TRUE(output.engine().startSource(audio, static_cast<double>(c.startFrame) / kRate, c.offset, c.loop));
        output.renderFrames(5000);
        const auto& left = audio->channels[0];
        const auto& right = audio->channels.back();
        std::int64_t position = c.offset;
        for (std::int64_t f = 0; f < 5000; ++f) {
            const auto at = static_cast<std::size_t>(f);
            if (f < c.startFrame) {
                ASSERT_EQ(output.left()[at], 0.0f) << c.what << " frame " << f;
                continue;
            }
            ASSERT_EQ(output.left()[at], left[static_cast<std::size_t>(position)]) << c.what << " frame " << f;
            ASSERT_EQ(output.right()[at], right[static_cast<std::size_t>(position)]) << c.what << " frame " << f;
            if (++position == c.loop.end) position = c.loop.start;
        }
        EXPECT_TRUE(output.engine().takeEndedSources().empty()) << c.what;
    }
}

TEST(EngineRender, SourceEndsAfterItsLastFrameIsReportedOnceAndFreed) {
    struct Case {
        const char* what;
        std::int64_t frames;
        std::int64_t offset;
    };
    // Sample 0 on the last frame plays one frame; 256 frames end exactly on a block's end.
    for (const Case c : {Case{"one frame", 1000, 999}, {"mid-block end", 1000, 300}, {"block end", 512, 256}}) {
        OfflineRenderer output(kRate);
        SharedAudio audio = rampAudio(kRate, c.frames, 1);
        const std::weak_ptr<const DecodedAudio> watch = audio;
        const auto id = output.engine().startSource(std::move(audio), 0, c.offset, std::nullopt);
        ASSERT_TRUE(id);
        output.renderFrames(768);
        const std::int64_t played = c.frames - c.offset;
        for (std::int64_t f = 0; f < 768; ++f) {
            const float expected = f < played ? static_cast<float>(c.offset + f + 1) / (1 << 20) : 0.0f;
            ASSERT_EQ(output.left()[static_cast<std::size_t>(f)], expected) << c.what << " frame " << f;
        }
        EXPECT_EQ(output.engine().takeEndedSources(), std::vector<SourceId>{*id}) << c.what;
        EXPECT_TRUE(watch.expired()) << c.what << ": the audio is released once the source came back";
        output.renderBlock();
        EXPECT_TRUE(output.engine().takeEndedSources().empty()) << c.what;
    }
}

TEST(EngineRender, StopSilencesTheSourceAtOnceWithoutAnEndNotice) {
    OfflineRenderer output(kRate);
    SharedAudio audio = rampAudio(kRate, 100000, 2);
    const std::weak_ptr<const DecodedAudio> watch = audio;
    const auto id = output.engine().startSource(std::move(audio), 0, 0, LoopRange{0, 1000});
    ASSERT_TRUE(id);
    output.renderFrames(1024);
    output.engine().stopSource(*id);
    output.engine().stopSource(*id);  // twice, and after the end: harmless
    output.renderFrames(1024);
    EXPECT_NE(output.left()[1023], 0.0f);
    for (std::size_t f = 1024; f < 2048; ++f) ASSERT_EQ(output.left()[f], 0.0f) << f;
    EXPECT_TRUE(output.engine().takeEndedSources().empty());
    EXPECT_TRUE(watch.expired());
    output.engine().stopSource(*id);
    output.renderBlock();
}

// A stop at the frame another source starts on hands over on that frame: every frame
// before it from the old source, every frame from it from the new one, none silent, none
// doubled, also when the frame falls inside a block or both were sent before it came.
TEST(EngineRender, ScheduledStopHandsOverToTheNextSourceOnOneFrame) {
    for (const std::int64_t handover : {std::int64_t{300}, std::int64_t{512}, std::int64_t{1000}}) {
        OfflineRenderer output(kRate);
        const SharedAudio first = rampAudio(kRate, 100000, 1);
        const SharedAudio second = rampAudio(kRate, 100000, 1);
        const auto old = output.engine().startSource(first, 0, 0, std::nullopt);
        ASSERT_TRUE(old);
        output.renderFrames(256);
        const double at = static_cast<double>(handover) / kRate;
        ASSERT_TRUE(output.engine().startSource(second, at, 5000, std::nullopt));
        output.engine().stopSource(*old, at);
        output.renderFrames(2048 - 256);
        for (std::int64_t f = 0; f < 2048; ++f) {
            const float expected = f < handover ? first->channels[0][static_cast<std::size_t>(f)]
                                                : second->channels[0][static_cast<std::size_t>(5000 + f - handover)];
            ASSERT_EQ(output.left()[static_cast<std::size_t>(f)], expected) << "handover " << handover << " frame " << f;
        }
        EXPECT_TRUE(output.engine().takeEndedSources().empty());
    }
}

// A start time the clock has already passed (the request raced a block): the source comes
// in where it would be by now, so the play head computed from the clock stays right.
TEST(EngineRender, LateStartKeepsThePositionOnTheClock) {
    OfflineRenderer output(kRate);
    output.renderFrames(512);
    const SharedAudio audio = rampAudio(kRate, 10000, 1);
    ASSERT_TRUE(output.engine().startSource(audio, 100.0 / kRate, 2000, std::nullopt));
    output.renderBlock();
    EXPECT_EQ(output.left()[511], 0.0f);
    EXPECT_EQ(output.left()[512], audio->channels[0][2000 + 412]);
    EXPECT_EQ(output.left()[767], audio->channels[0][2000 + 667]);
}

TEST(EngineRender, BusLevelApproachesItsTargetWithTheTimeConstant) {
    OfflineRenderer output(kRate);
    AudioEngine& engine = output.engine();
    ASSERT_TRUE(engine.startSource(constantAudio(kRate, 100000, 1.0f), 0, 0, std::nullopt));
    const std::int64_t from = 1000;  // inside the fourth block
    const double tau = 0.012;
    engine.setBusTarget(Bus::Music, 0.4, static_cast<double>(from) / kRate, tau);
    // A change scheduled later and cancelled again leaves the approach alone.
    engine.setBusTarget(Bus::Music, 1.0, 0.05, tau);
    engine.cancelBusChanges(Bus::Music, 0.05);
    output.renderFrames(12000);
    for (std::int64_t f = 0; f < from; ++f) ASSERT_EQ(output.left()[static_cast<std::size_t>(f)], 1.0f) << f;
    for (const std::int64_t n : {0, 1, 100, 529, 1000, 2000, 5000, 10000}) {
        const double expected = 0.4 + 0.6 * std::exp(-static_cast<double>(n) / (tau * kRate));
        EXPECT_NEAR(output.left()[static_cast<std::size_t>(from + n)], expected, 1e-6) << n;
    }
    // Cancelling from now and moving back: the approach restarts from where the level is.
    const std::int64_t back = static_cast<std::int64_t>(output.left().size());
    const double level = output.left()[static_cast<std::size_t>(back - 1)];
    engine.cancelBusChanges(Bus::Music, engine.currentTime());
    engine.setBusTarget(Bus::Music, 1.0, engine.currentTime(), tau);
    output.renderFrames(1024);
    EXPECT_NEAR(output.left()[static_cast<std::size_t>(back + 529)], 1.0 + (level - 1.0) * std::exp(-529 / (tau * kRate)), 1e-5);
}

TEST(EngineRender, ClickVoiceIsASquareUnderTheEnvelopeFromItsStartFrameToItsStop) {
    struct Case {
        bool accented;
        std::int64_t start;
    };
    for (const Case c : {Case{true, 1000}, {false, 1283}}) {
        OfflineRenderer output(kRate);
        AudioEngine& engine = output.engine();
        engine.setBusTarget(Bus::Click, 1.0, 0, 0);  // time constant 0: at once
        const double at = static_cast<double>(c.start) / kRate;
        ASSERT_TRUE(engine.scheduleClick(at, at + kClickLength, clickFrequency(c.accented), clickPeak(c.accented)));
        output.renderFrames(8000);
        const auto& out = output.left();
        const std::int64_t length = std::llround(kClickLength * kRate);
        EXPECT_EQ(out[static_cast<std::size_t>(c.start - 1)], 0.0f);
        EXPECT_EQ(out[static_cast<std::size_t>(c.start + length)], 0.0f);
        for (std::int64_t i = 0; i < length; ++i) {
            const double envelope = clickEnvelope(static_cast<double>(i) / kRate, clickPeak(c.accented));
            ASSERT_NEAR(std::fabs(out[static_cast<std::size_t>(c.start + i)]), envelope, envelope * 1e-4) << i;
        }
        // 0.05 s of a square wave: two sign changes per period.
        const int changes = testing::signChanges(out, c.start, std::llround(0.05 * kRate));
        EXPECT_NEAR(changes, 2 * clickFrequency(c.accented) * 0.05, 2) << c.accented;
        EXPECT_EQ(out, output.right());
    }
}

TEST(EngineRender, StoppedVoiceFallsSilentWhetherSoundingOrAhead) {
    OfflineRenderer output(kRate);
    AudioEngine& engine = output.engine();
    engine.setBusTarget(Bus::Click, 1.0, 0, 0);
    const auto sounding = engine.scheduleClick(0.0, kClickLength, kAccentFrequency, kAccentPeak);
    const auto ahead = engine.scheduleClick(0.05, 0.05 + kClickLength, kBeatFrequency, kBeatPeak);
    output.renderFrames(512);
    engine.stopVoice(*sounding);
    engine.stopVoice(*ahead);
    output.renderFrames(8000);
    EXPECT_NE(output.left()[511], 0.0f);
    for (std::size_t f = 512; f < output.left().size(); ++f) ASSERT_EQ(output.left()[f], 0.0f) << f;
}

}  // namespace
}  // namespace korvani
