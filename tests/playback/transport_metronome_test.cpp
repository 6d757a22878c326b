// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

// Play, stop and the metronome as the window drives them, over the offline renderer: the
// pump runs every 40 ms of rendered time and the clicks are found in the rendered samples.
#include "core/audio/click_sound.h"
#include "playback/offline_renderer.h"
#include "playback/transport.h"
#include "playback_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace korvani {
namespace {

using testing::constantAudio;
using testing::onsets;
using testing::signChanges;

constexpr int kRate = 44100;
// Seven blocks of 256 frames: the 40 ms timer as closely as whole blocks allow.
constexpr int kBlocksPerPump = 7;

// The output with its transport and metronome, as the window holds them.
struct Player {
    OfflineRenderer output{kRate};
    Metronome metronome{output};
    Transport transport{output, metronome};

    // Renders `seconds` of output, pumping the metronome and polling for the end as the
    // window's timers do.
    void run(double seconds) {
        const auto frames = static_cast<std::int64_t>(seconds * kRate);
        for (std::int64_t done = 0; done < frames; done += output.blockFrames()) {
            output.renderBlock();
            if ((output.left().size() / static_cast<std::size_t>(output.blockFrames())) % kBlocksPerPump == 0) {
                metronome.pumpMetronome();
                transport.pollEnded();
            }
        }
    }
    void switchMetronome(bool on) {
        metronome.setOn(on);
        metronome.applyMixer();
    }
    std::int64_t frameNow() { return output.engine().framesRendered(); }
};

// A silent track, so that only clicks sound.
PlaybackTrack silentTrack(double seconds, std::int64_t start, double bpm) {
    return {constantAudio(kRate, static_cast<std::int64_t>(seconds * kRate), 0.0f), start, bpm, std::nullopt};
}

bool accentedAt(const std::vector<float>& out, std::int64_t onset) {
    // 1000 frames: 109 sign changes at 2400 Hz, 77 at 1700 Hz.
    return signChanges(out, onset, 1000) > 93;
}

// 120 BPM with Sample 0 at 0.5 s: a click at the very start of playback, accented, then one
// every 22050 frames, every fourth accented.
TEST(TransportMetronome, ClicksFollowTheSampleZeroGridWithEveryFourthAccented) {
    Player player;
    player.switchMetronome(true);
    player.run(0.25);
    const PlaybackTrack track = silentTrack(10, 22050, 120);
    ASSERT_TRUE(player.transport.play(track));
    const std::int64_t playFrame = player.frameNow();
    player.run(4.2);
    const auto found = onsets(player.output.left());
    ASSERT_EQ(found.size(), 9u);
    for (std::size_t i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found[i], playFrame + 22050 * static_cast<std::int64_t>(i)) << i;
        EXPECT_EQ(accentedAt(player.output.left(), found[i]), i % 4 == 0) << i;
    }
}

// 100 BPM, Sample 0 at 0.25 s, loop 2.0 … 4.4 s: clicks 0.05, 0.65, 1.25 and 1.85 s into
// every cycle of 2.4 s, the second accented (beat 4).
TEST(TransportMetronome, LoopClicksRepeatWithEveryCycle) {
    Player player;
    player.switchMetronome(true);
    player.run(0.1);
    PlaybackTrack track = silentTrack(6, 11025, 100);
    track.loop = LoopRange{88200, 194040};
    ASSERT_TRUE(player.transport.play(track));
    const std::int64_t playFrame = player.frameNow();
    player.run(3 * 2.4);
    const auto found = onsets(player.output.left());
    ASSERT_EQ(found.size(), 12u);
    const double offsets[] = {0.05, 0.65, 1.25, 1.85};
    for (std::size_t i = 0; i < found.size(); ++i) {
        const double at = static_cast<double>(i / 4) * 2.4 + offsets[i % 4];
        EXPECT_NEAR(static_cast<double>(found[i] - playFrame), at * kRate, 1.0) << i;
        EXPECT_EQ(accentedAt(player.output.left(), found[i]), i % 4 == 1) << i;
    }
}

TEST(TransportMetronome, SwitchedOnMidPlaybackJoinsTheSameGrid) {
    Player player;
    const PlaybackTrack track = silentTrack(10, 22050, 128);
    ASSERT_TRUE(player.transport.play(track));
    const std::int64_t playFrame = player.frameNow();
    player.run(1.3);
    EXPECT_TRUE(onsets(player.output.left()).empty());
    const std::int64_t switchFrame = player.frameNow();
    player.switchMetronome(true);
    player.transport.startMetronome(track);
    player.run(2.0);
    const auto found = onsets(player.output.left());
    ASSERT_FALSE(found.empty());
    // Beats of the grid from playback start: 128 BPM is 20671.875 frames a beat.
    const double period = 60.0 / 128 * kRate;
    const auto firstBeat = static_cast<std::int64_t>(std::ceil(static_cast<double>(switchFrame - playFrame) / period));
    for (std::size_t i = 0; i < found.size(); ++i) {
        const auto beat = firstBeat + static_cast<std::int64_t>(i);
        EXPECT_EQ(found[i], playFrame + std::llround(static_cast<double>(beat) * period)) << i;
        EXPECT_EQ(accentedAt(player.output.left(), found[i]), beat % 4 == 0) << i;
    }
}

TEST(TransportMetronome, StopSilencesClicksAlreadyScheduled) {
    Player player;
    player.switchMetronome(true);
    ASSERT_TRUE(player.transport.play(silentTrack(10, 0, 120)));
    // Just before the third beat: it is scheduled ahead already, the second still rings.
    player.run(1.0 - 0.05);
    ASSERT_GT(player.metronome.scheduledClicks(), 0u);
    const std::size_t stopFrame = player.output.left().size();
    player.transport.stop();
    EXPECT_FALSE(player.transport.playing());
    EXPECT_FALSE(player.metronome.running());
    player.run(0.5);
    ASSERT_EQ(onsets(player.output.left()).size(), 2u);
    for (std::size_t f = stopFrame; f < player.output.left().size(); ++f)
        ASSERT_EQ(player.output.left()[f], 0.0f) << f;
}

TEST(TransportMetronome, TrackEndStopsTheTransport) {
    Player player;
    // Sample 0 on the last frame: one frame plays, then the transport stops by itself.
    const PlaybackTrack track{constantAudio(kRate, 5000, 0.5f), 4999, 120, std::nullopt};
    ASSERT_TRUE(player.transport.play(track));
    EXPECT_TRUE(player.transport.playing());
    player.output.renderBlock();
    EXPECT_EQ(player.output.left()[0], 0.5f);
    EXPECT_EQ(player.output.left()[1], 0.0f);
    EXPECT_TRUE(player.transport.pollEnded());
    EXPECT_FALSE(player.transport.playing());
    EXPECT_FALSE(player.transport.pollEnded());
    // Pressing play twice: the second play starts afresh, the first source is gone.
    ASSERT_TRUE(player.transport.play(track));
    ASSERT_TRUE(player.transport.play(track));
    player.output.renderBlock();
    EXPECT_EQ(player.output.left()[256], 0.5f);
    EXPECT_EQ(player.output.left()[257], 0.0f);
}

TEST(TransportMetronome, MixerLowersTheTrackOnlyWhileTheMetronomeIsOn) {
    Player player;
    const PlaybackTrack track{constantAudio(kRate, 10 * kRate, 1.0f), 0, 120, std::nullopt};
    player.metronome.setAudioMix(0.25);  // off: no effect
    ASSERT_TRUE(player.transport.play(track));
    player.run(0.2);
    EXPECT_EQ(player.output.left().back(), 1.0f);
    player.switchMetronome(true);
    player.run(0.2);
    EXPECT_NEAR(player.output.left().back(), 0.25, 1e-4);
    player.metronome.setAudioMix(7);  // clamped to 1
    player.metronome.applyMixer();
    player.run(0.2);
    EXPECT_NEAR(player.output.left().back(), 1.0, 1e-4);
    player.metronome.setAudioMix(kDefaultAudioMix);
    player.switchMetronome(false);
    player.run(0.2);
    EXPECT_NEAR(player.output.left().back(), 1.0, 1e-4);
}

// One slice stopped and the next played: the new source joins on the frame the old one
// ends, with no silent frame between.
TEST(TransportMetronome, StopThenPlayJoinsWithoutSilence) {
    for (const int blocksBetween : {0}) {
        Player p;
        const PlaybackTrack first{testing::rampAudio(kRate, 100000, 1), 0, 120, LoopRange{0, 20000}};
        const PlaybackTrack second{testing::rampAudio(kRate, 100000, 1), 0, 120, LoopRange{50000, 70000}};
        ASSERT_TRUE(p.transport.play(first));
        p.run(0.05);
        p.transport.stop();
        for (int i = 0; i < blocksBetween; ++i) p.output.renderBlock();
        ASSERT_TRUE(p.transport.play(second));
        p.run(0.05);
        const std::vector<float>& out = p.output.left();
        for (std::size_t f = 0; f < out.size(); ++f) ASSERT_NE(out[f], 0.0f) << blocksBetween << " blocks, frame " << f;
    }
}

TEST(TransportMetronome, PlayHeadIsTheHeardFrameAndWrapsInTheLoop) {
    OfflineRenderer output(kRate, 256, 0.05);  // 50 ms from render to ear
    Metronome metronome(output);
    Transport transport(output, metronome);
    const PlaybackTiming timing{kRate, 1000, LoopRange{89200, 442000}};
    EXPECT_EQ(transport.playbackSample(timing), 1000);  // nothing plays: Sample 0
    output.renderFrames(4410);
    const double playStart = output.engine().currentTime();
    ASSERT_TRUE(transport.play({constantAudio(kRate, 1000000, 0.1f), 1000, 120, timing.loop}));
    output.renderFrames(8 * kRate + 22050);
    const double heard = output.engine().currentTime() - 0.05;
    const double expected = 89200 + std::fmod((heard - playStart) * kRate, 352800.0);
    EXPECT_NEAR(transport.playbackSample(timing), expected, 1e-6);
    EXPECT_NEAR(transport.playbackSample(timing, playStart + 8.5), 89200 + 22050, 1e-6);
}

}  // namespace
}  // namespace korvani
