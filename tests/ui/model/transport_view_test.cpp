// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "session/track.h"
#include "ui/model/transport_view.h"

#include <gtest/gtest.h>

#include <limits>

namespace korvani {
namespace {

// Checks how the play button, metronome button and mixer texts follow from a track, the playback
// flags and two volumes. The helper supplies a track with 100 silent frames, enough to count as
// having audio. The tests then vary status, tempo and volumes, and also pass no track at all.
Track withAudio(TrackStatus status, double bpm) {
    Track track = newTrack(SourceFile{QStringLiteral("a.wav"), QString(), 1});
    auto audio = std::make_shared<DecodedAudio>();
    audio->sampleRate = 44100;
    audio->channels.assign(1, std::vector<float>(100));
    track.buffer = audio;
    track.status = status;
    track.bpm = bpm;
    return track;
}

// Play stays usable while the track is queued or analysed; the metronome needs a valid
// tempo on a track at rest.
TEST(TransportView, ButtonStatesByTrack) {
    // Tempo 20 is accepted, while 12 and 400.01 lie outside the valid range. The Error case shows
    // that a failed track counts as being at rest.
    const struct {
        TrackStatus status;
        double bpm;
        bool metronome;
    } kCases[] = {
        {TrackStatus::Ready, 120, true},      {TrackStatus::Ready, 12, false},    {TrackStatus::Ready, 400.01, false},
        {TrackStatus::Queued, 120, false},    {TrackStatus::Analyzing, 120, false}, {TrackStatus::Error, 20, true},
    };
    for (const auto& c : kCases) {
        const Track track = withAudio(c.status, c.bpm);
        const TransportView view = transportView(&track, false, false, 0.4, 0.6);
        EXPECT_TRUE(view.playEnabled);
        EXPECT_EQ(view.metronomeEnabled, c.metronome) << c.bpm;
    }
    const TransportView none = transportView(nullptr, false, false, 0.4, 0.6);
    EXPECT_FALSE(none.playEnabled);
    EXPECT_FALSE(none.metronomeEnabled);
}

TEST(TransportView, PlayingAndTheMixer) {
    const Track track = withAudio(TrackStatus::Ready, 120);
    const TransportView stopped = transportView(&track, false, false, 0.4, 0.6);
    EXPECT_EQ(stopped.playIcon, "play_arrow");
    EXPECT_EQ(stopped.playName, "Ab Schnitt abspielen");
    EXPECT_FALSE(stopped.mixerVisible);
    // 0.005 is 0.5 percent and rounds up to 1%, so a faint click does not read as silent.
    const TransportView playing = transportView(&track, true, true, 0.125, 0.005);
    EXPECT_EQ(playing.playIcon, "stop");
    EXPECT_EQ(playing.playName, "Wiedergabe stoppen");
    EXPECT_TRUE(playing.mixerVisible);
    EXPECT_EQ(playing.audioText, "13%");  // 12.5 rounds up
    EXPECT_EQ(playing.clickText, "1%");
    // Not-a-number becomes 0, and values above 1 are capped, so 3 gives 100 and not 300.
    EXPECT_EQ(mixPercent(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(mixPercent(3), 100);
}

}  // namespace
}  // namespace korvani
