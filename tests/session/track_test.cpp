// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "session/track.h"

#include <gtest/gtest.h>

#include <functional>

namespace korvani {
namespace {

// Pins the edges of the track predicates and the defaults of a new track. The tests start from a
// track that passes and change one field at a time, so a wrong result points to a single
// condition. The audio made here is one channel of zeros, since its presence and length are what
// the cases vary.
SharedAudio audioOf(std::int64_t frames) {
    auto audio = std::make_shared<DecodedAudio>();
    audio->sampleRate = 44100;
    audio->channels.assign(1, std::vector<float>(static_cast<std::size_t>(frames)));
    return audio;
}

TEST(TrackPredicates, BusyWhileQueuedDecodingOrAnalyzing) {
    Track track;
    // Only the first entry names std::pair; it fixes the element type from which the remaining
    // braces are built.
    for (auto [status, busy] : {std::pair{TrackStatus::Queued, true}, {TrackStatus::Decoding, true},
                                {TrackStatus::Analyzing, true}, {TrackStatus::Ready, false}, {TrackStatus::Error, false}}) {
        track.status = status;
        EXPECT_EQ(isBusy(track), busy) << qPrintable(statusName(status));
    }
}

TEST(TrackPredicates, TempoValidIsInclusive) {
    // Both limits are tried from each side: 20 and 400 pass, 19.99 and 400.01 do not. A tempo of 0
    // is invalid as well.
    for (auto [bpm, valid] : {std::pair{19.99, false}, {20.0, true}, {400.0, true}, {400.01, false}, {0.0, false}}) {
        EXPECT_EQ(tempoValid(bpm), valid) << bpm;
    }
}

TEST(TrackPredicates, CanExport) {
    Track base;
    base.buffer = audioOf(1000);
    base.status = TrackStatus::Error;  // analysis failed, user set tempo and key
    base.bpm = 120;
    base.key = "A Minor";
    // Frame 999 is the last of 1000, so this is the highest start that still exports; the table
    // below blocks 1000.
    base.start = 999;
    EXPECT_TRUE(canExport(base));

    const struct {
        const char* why;
        std::function<void(Track&)> change;
    } kBlocked[] = {
        {"no key", [](Track& t) { t.key.clear(); }},
        {"no tempo", [](Track& t) { t.bpm = 0; }},
        {"tempo too slow", [](Track& t) { t.bpm = 19.99; }},
        {"start past the audio", [](Track& t) { t.start = 1000; }},
        {"negative start", [](Track& t) { t.start = -1; }},
        {"no audio", [](Track& t) { t.buffer.reset(); }},
        {"still analysing", [](Track& t) { t.status = TrackStatus::Analyzing; }},
        {"queued again", [](Track& t) { t.status = TrackStatus::Queued; }},
    };
    for (const auto& blocked : kBlocked) {
        // A fresh copy for each case keeps one change from leaking into the next.
        Track track = base;
        blocked.change(track);
        EXPECT_FALSE(canExport(track)) << blocked.why;
    }
}

TEST(TrackPredicates, LoopNeedsTwoFramesAndAudio) {
    Track track;
    track.buffer = audioOf(100);
    track.loopEnabled = true;
    track.loopStart = 10;
    // From 10 to 11 is one frame, which is too short; an end of 12 makes two, the shortest valid
    // loop.
    track.loopEnd = 11;
    EXPECT_FALSE(loopValid(track));
    track.loopEnd = 12;
    EXPECT_TRUE(loopValid(track));
    track.loopEnabled = false;
    EXPECT_FALSE(loopValid(track));
    // Switched back on so that the last refusal can only come from the missing audio.
    track.loopEnabled = true;
    track.buffer.reset();
    EXPECT_FALSE(loopValid(track));
}

TEST(TrackPredicates, NewTrackStartsQueuedWithAUniqueId) {
    // Both tracks come from the same file, so differing ids cannot be derived from its name, path
    // or size.
    const Track a = newTrack(SourceFile{"a.wav", "/a.wav", 10});
    const Track b = newTrack(SourceFile{"a.wav", "/a.wav", 10});
    EXPECT_EQ(a.status, TrackStatus::Queued);
    EXPECT_EQ(a.message, QString::fromUtf8("Wartet auf Analyse"));
    EXPECT_EQ(a.threshold, -60.0);
    EXPECT_EQ(a.loopBars, 4);
    // 36 characters is a UUID with hyphens and no braces. The groups 8-4-4 put the version digit
    // at 8 + 1 + 4 + 1 = 14.
    EXPECT_EQ(a.id.size(), 36);
    EXPECT_EQ(a.id[14], QLatin1Char('4'));  // version 4
    EXPECT_NE(a.id, b.id);
}

}  // namespace
}  // namespace korvani
