// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "session/session.h"
#include "session/track_analysis_stage.h"
#include "fixtures.h"
#include "session_harness.h"

#include "stall_watchdog.h"

#include <gtest/gtest.h>

namespace korvani {
namespace {

// A minute of stereo music-like material: a chord under a kick and hi-hat pattern, with
// the channels slightly different so the fold-down really averages.
QString sixtySecondTrack() {
    return fixtures::cached(QStringLiteral("analysis-60s-stereo.flac"), [](const QString& path) {
        return fixtures::run(
            QStringLiteral("ffmpeg"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
             QStringLiteral("-i"),
             QStringLiteral("aevalsrc=exprs='0.2*sin(2*PI*220*t)+0.15*sin(2*PI*277.18*t)+0.15*sin(2*PI*329.63*t)"
                            "+0.6*sin(2*PI*60*t)*exp(-30*mod(t,0.5))':s=44100:d=60"),
             QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
             QStringLiteral("aevalsrc=exprs='0.2*sin(2*PI*220*t)+0.15*sin(2*PI*329.63*t)"
                            "+0.3*random(0)*exp(-80*mod(t+0.25,0.5))':s=44100:d=60"),
             QStringLiteral("-filter_complex"), QStringLiteral("[0:a][1:a]amerge=inputs=2[a]"), QStringLiteral("-map"),
             QStringLiteral("[a]"), QStringLiteral("-c:a"), QStringLiteral("flac"), QStringLiteral("-y"), path});
    });
}

// The whole analysis stage (fold-down, resampling, analysis job, key cross-check, merge)
// must leave the interface thread's event loop free, as decoding does
// (responsiveness_test.cpp): a 5 ms timer keeps firing while a generated minute of stereo
// audio is analysed for real.
TEST(Responsiveness, EventLoopKeepsRunningWhileATrackIsAnalysed) {
    const QString path = sixtySecondTrack();
    ASSERT_FALSE(path.isEmpty());
    testing::ensureApplication();
    Session session(std::make_unique<TrackAnalysisStage>());

    int analysingTicks = 0;
    QString worstDuring;  // what the track showed when the longest busy stretch ended
    testing::StallWatchdog watchdog([&](bool longestSoFar) {
        const Track* shown = session.tracks().empty() ? nullptr : &session.tracks().front();
        if (longestSoFar && shown) worstDuring = statusName(shown->status) + QStringLiteral(": ") + shown->message;
        if (shown && shown->status == TrackStatus::Analyzing) ++analysingTicks;
    });
    watchdog.start();
    session.addFiles({SourceFile::fromPath(path)});
    const auto& track = [&]() -> const Track& { return session.tracks().front(); };
    ASSERT_TRUE(testing::waitUntil(
        [&] { return track().status == TrackStatus::Ready || track().status == TrackStatus::Error; }, 600000));
    watchdog.stop();

    ASSERT_EQ(track().status, TrackStatus::Ready) << qPrintable(track().message);
    ASSERT_TRUE(track().result.has_value());
    EXPECT_GT(track().result->tonalCoverageSeconds, 59.9);  // the real job ran over the whole track
    EXPECT_GT(analysingTicks, 10);
    EXPECT_LT(watchdog.worstCpuGapMs(), 50.0) << "longest busy stretch in ms over " << watchdog.ticks()
                                              << " ticks, ending at " << qPrintable(worstDuring);
    EXPECT_LT(watchdog.worstWallGapMs(), 1000) << "longest wall-clock gap in ms";
}

}  // namespace
}  // namespace korvani
