// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

// The player over an offline output: who stops playback, what a failing output says, and
// how loops fitted again and tempo edits reach a running playback.

#include "session/loop_preview.h"
#include "session/player.h"
#include "session/session_texts.h"
#include "playback/playback_texts.h"
#include "event_loop.h"
#include "fixtures.h"
#include "session_harness.h"

#include "playback/offline_renderer.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace korvani {
namespace {

using testing::SessionFixture;
using testing::success;

constexpr int kRate = 48000;

QString silence(double seconds) {
    return fixtures::cached(QStringLiteral("p-silence-%1.wav").arg(seconds), [seconds](const QString& path) {
        return fixtures::run(QStringLiteral("ffmpeg"), {"-v", "error", "-f", "lavfi", "-i",
                                                        QStringLiteral("anullsrc=r=%1:cl=mono").arg(kRate), "-t",
                                                        QString::number(seconds), "-y", path});
    });
}

QString noise(double seconds) {
    return fixtures::cached(QStringLiteral("p-noise-%1.wav").arg(seconds), [seconds](const QString& path) {
        return fixtures::run(QStringLiteral("ffmpeg"),
                             {"-v", "error", "-f", "lavfi", "-i",
                              QStringLiteral("anoisesrc=r=%1:a=0.5:c=white:seed=7:d=%2").arg(kRate).arg(seconds), "-y", path});
    });
}

struct PlayerFixture {
    explicit PlayerFixture(double seconds = 10.0, Player::OutputFactory factory = offline(), bool loud = false) {
        const QString file = loud ? noise(seconds) : silence(seconds);
        f.add({file, file});
        EXPECT_TRUE(f.settle());
        f.stage->answer(success(120, "A Minor"));
        EXPECT_TRUE(f.settle());
        f.stage->answer(success(120, "A Minor"));
        f.session->select(f.at(0).id);
        player = std::make_unique<Player>(*f.session, std::move(factory));
        QObject::connect(player.get(), &Player::playbackFailed,
                         [this](const Error& error) { notices << texts::playbackFailed(error.message); });
    }
    static Player::OutputFactory offline() {
        return [] { return Result<std::unique_ptr<AudioOutput>>(std::make_unique<OfflineRenderer>(kRate)); };
    }
    OfflineRenderer& output() { return *static_cast<OfflineRenderer*>(player->output()); }
    // Peak of what was rendered in [from, to) seconds.
    float peak(double from, double to) {
        const auto& left = output().left();
        const auto a = std::min(left.size(), static_cast<std::size_t>(from * kRate));
        const auto b = std::min(left.size(), static_cast<std::size_t>(to * kRate));
        float p = 0;
        for (auto i = a; i < b; ++i) p = std::max(p, std::fabs(left[i]));
        return p;
    }

    SessionFixture f;
    std::unique_ptr<Player> player;
    QStringList notices;
};

TEST(Player, EveryCallerThatStopsPlayback) {
    const struct {
        const char* caller;
        std::function<void(PlayerFixture&)> act;
    } kCases[] = {
        {"play again", [](PlayerFixture& p) { p.player->pressPlay(); }},
        {"select", [](PlayerFixture& p) { p.f.session->select(p.f.at(1).id); }},
        {"remove", [](PlayerFixture& p) { p.f.session->removeSelected(); }},
        {"re-analyse", [](PlayerFixture& p) { p.f.session->reanalyze(); }},
        {"apply Sample 0", [](PlayerFixture& p) { p.f.session->applyThreshold(-60); }},
        {"set Sample 0", [](PlayerFixture& p) { p.f.session->setStart(10); }},
        {"export start", [](PlayerFixture& p) { p.f.session->stopPlayback(); }},
    };
    for (const auto& c : kCases) {
        PlayerFixture p;
        p.player->pressPlay();
        ASSERT_TRUE(p.player->playing()) << c.caller;
        EXPECT_EQ(p.f.session->playing(), p.f.at(0).id);
        c.act(p);
        EXPECT_FALSE(p.player->playing()) << c.caller;
        EXPECT_TRUE(p.f.session->playing().isEmpty()) << c.caller;
        EXPECT_FALSE(p.player->playhead()) << c.caller;
    }
}

// Tempo and key edits, the metronome and the mix leave playback running.
TEST(Player, EditsDoNotStopPlayback) {
    PlayerFixture p;
    p.player->pressPlay();
    p.f.session->enterBpm(125);
    p.f.session->chooseKey("C Major");
    p.f.session->setWaveZoom(40);
    p.player->pressMetronome();
    p.player->setAudioMix(0.2);
    EXPECT_TRUE(p.player->playing());
}

// Sample 0 on the last frame plays one frame, then the transport stops by itself.
TEST(Player, NaturalEndStopsAndTheOutputFailureIsANotice) {
    PlayerFixture p(1.0);
    p.f.session->setStart(1e9);
    p.player->pressPlay();
    ASSERT_TRUE(p.player->playing());
    p.output().renderFrames(1024);
    EXPECT_TRUE(testing::waitUntil([&] { return !p.player->playing(); }, 5000));
    EXPECT_TRUE(p.f.session->playing().isEmpty());

    PlayerFixture broken(1.0, [] { return Result<std::unique_ptr<AudioOutput>>(Error{texts::noAudioOutputDevice()}); });
    broken.player->pressPlay();
    EXPECT_FALSE(broken.player->playing());
    EXPECT_EQ(broken.notices, QStringList{texts::playbackFailed(texts::noAudioOutputDevice())});
}

// A loop fitted onto a new grid while it plays restarts on its new bounds; a loop that no
// longer fits ends the playback with the session's notice.
TEST(Player, RunningLoopFollowsTheGrid) {
    PlayerFixture p;
    const Track& t = p.f.at(0);
    p.f.session->setStart(1000);
    p.f.session->setLoop(t.id, placeLoop({t.buffer->frames(), kRate, t.start, t.bpm}, 3 * kRate));
    const std::int64_t before = p.f.at(0).loopStart;
    p.player->play();  // as a preview plays: the loop stays
    ASSERT_TRUE(p.player->playing());
    EXPECT_NEAR(*p.player->playhead(), static_cast<double>(before), 1.0);

    p.f.session->enterBpm(128);
    ASSERT_TRUE(p.player->playing());
    EXPECT_NE(p.f.at(0).loopStart, before);
    EXPECT_NEAR(*p.player->playhead(), static_cast<double>(p.f.at(0).loopStart), 1.0);

    p.f.session->enterBpm(30);
    EXPECT_FALSE(p.f.at(0).loopEnabled);
    EXPECT_FALSE(p.player->playing());
    EXPECT_EQ(p.f.notices, QStringList{texts::loopDoesNotFit(4)});

    // The play button clears every loop first.
    p.f.session->enterBpm(120);
    p.f.session->setLoop(t.id, placeLoop({t.buffer->frames(), kRate, t.start, t.bpm}));
    p.player->pressPlay();
    EXPECT_FALSE(p.f.at(0).loopEnabled);
    EXPECT_NEAR(*p.player->playhead(), 1000.0, 1.0);
}

// Over a silent track only the clicks sound: on with a valid tempo, silenced when switched
// off, the button ignored for a tempo off the grid.
TEST(Player, MetronomeClicksFollowTheButton) {
    PlayerFixture p;
    p.f.session->enterBpm(12);
    p.player->pressMetronome();
    EXPECT_FALSE(p.player->metronomeOn());
    p.f.session->enterBpm(120);

    p.player->pressPlay();
    p.player->pressMetronome();
    EXPECT_TRUE(p.player->metronomeOn());
    EXPECT_TRUE(p.f.session->metronomeOn());
    p.output().renderFrames(kRate / 2);
    EXPECT_GT(p.peak(0, 0.1), 0.01f);  // the first click on Sample 0, at the start, as the click bus rises
    p.player->pressMetronome();
    const double off = static_cast<double>(p.output().left().size()) / kRate;
    p.output().renderFrames(kRate);
    EXPECT_EQ(p.peak(off + 0.08, off + 1.0), 0.0f);
    EXPECT_DOUBLE_EQ(p.player->audioMix(), 0.4);
    p.player->setClickMix(7);
    EXPECT_DOUBLE_EQ(p.player->clickMix(), 1.0);
}

// A preview loops exactly its range; the same range again stops it, another switches to it
// without a gap; play and tempo typing end it; selecting another track leaves it marked.
TEST(LoopPreview, PreviewStopSwitchAndWhatEndsIt) {
    PlayerFixture p(20.0, PlayerFixture::offline(), true);
    LoopPreview preview(*p.f.session, *p.player);
    const QString id = p.f.at(0).id;
    const std::int64_t start = p.f.at(0).start;
    const std::vector<float>& samples = p.f.at(0).buffer->channels.front();

    EXPECT_FALSE(preview.preview(start, start + 1));  // shorter than two frames
    EXPECT_TRUE(preview.preview(start - 500.4, start + 96000.6));  // clamped to Sample 0, rounded
    EXPECT_TRUE(p.player->playing());
    EXPECT_TRUE(preview.activeFor(id));
    EXPECT_EQ(p.f.at(0).loopStart, start);
    EXPECT_EQ(p.f.at(0).loopEnd, start + 96001);

    // Switching plays the new range from its first frame on: no gap, no repeated frame.
    OfflineRenderer& out = p.output();
    out.renderFrames(4800);
    const std::size_t switchedAt = out.left().size();
    EXPECT_TRUE(preview.preview(start + 192000, start + 288000));
    out.renderFrames(4800);
    for (std::size_t i = 0; i < 4800; ++i)
        ASSERT_FLOAT_EQ(out.left()[switchedAt + i], samples[static_cast<std::size_t>(start + 192000) + i]) << i;
    EXPECT_FLOAT_EQ(out.left()[switchedAt - 1], samples[static_cast<std::size_t>(start) + switchedAt - 1]);

    // Selecting another track stops playback; the preview stays marked with its loop.
    p.f.session->select(p.f.at(1).id);
    EXPECT_FALSE(p.player->playing());
    EXPECT_TRUE(preview.activeFor(id));
    EXPECT_TRUE(p.f.at(0).loopEnabled);
    p.f.session->select(id);

    // Stopping the playing preview clears its loop.
    preview.preview(start, start + 96000);
    preview.stopPreview();
    EXPECT_FALSE(p.player->playing());
    EXPECT_FALSE(p.f.at(0).loopEnabled);
    EXPECT_FALSE(preview.activeFor(id));

    // Play during a preview: the loop goes and playback stops; the next press plays from
    // Sample 0 without a loop.
    preview.preview(start, start + 96000);
    p.player->pressPlay([&] { preview.clearLoopOnly(); });
    EXPECT_FALSE(p.player->playing());
    p.player->pressPlay();
    EXPECT_TRUE(p.player->playing());
    EXPECT_NEAR(*p.player->playhead(), static_cast<double>(start), 1.0);
    EXPECT_FALSE(p.f.at(0).loopEnabled);

    // Tempo typing during a preview ends it.
    preview.preview(start, start + 96000);
    p.f.session->enterBpm(125);
    preview.stopPreview();
    EXPECT_FALSE(p.player->playing());
    EXPECT_FALSE(preview.activeFor(id));

    // An invalid tempo refuses, changing nothing.
    p.f.session->enterBpm(12);
    EXPECT_FALSE(preview.preview(start, start + 96000));
    EXPECT_FALSE(p.f.at(0).loopEnabled);
}

}  // namespace
}  // namespace korvani
