// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "session/session_texts.h"
#include "session/track_analysis_tool.h"
#include "fixtures.h"
#include "session_harness.h"

#include <QElapsedTimer>
#include <QJsonArray>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace korvani {
namespace {

using fixtures::tone;
using testing::SessionFixture;
using testing::failure;
using testing::success;

QString good(int n) { return tone(QStringLiteral("s-good%1.wav").arg(n), 1.0 + n * 0.25, 22050, 1); }
QString bad() {
    return fixtures::cached("s-bad.wav", [](const QString& out) { return fixtures::writeBytes(out, std::vector<std::uint8_t>(64)); });
}

TEST(SessionQueue, FailedTrackStaysAndTheQueueGoesOn) {
    SessionFixture f;
    f.add({bad(), good(1), good(2)});
    ASSERT_TRUE(f.settle());
    EXPECT_EQ(f.at(0).status, TrackStatus::Error);
    EXPECT_EQ(f.at(1).status, TrackStatus::Analyzing);
    EXPECT_EQ(f.at(2).status, TrackStatus::Queued);  // one track at a time
    EXPECT_EQ(f.session->selectedId(), f.at(1).id);
    EXPECT_TRUE(f.session->processing());

    f.stage->answer(success(120.5, "A Minor"));
    EXPECT_EQ(f.at(1).status, TrackStatus::Ready);
    EXPECT_EQ(f.at(1).message, texts::ready());
    EXPECT_EQ(f.at(1).bpm, 120.5);
    EXPECT_EQ(f.at(1).key, "A Minor");
    ASSERT_TRUE(f.settle());
    EXPECT_EQ(f.at(2).status, TrackStatus::Analyzing);
    EXPECT_EQ(f.session->selectedId(), f.at(1).id);  // the selection had audio: it stays

    f.stage->answer(failure("Analyse fehlgeschlagen."));
    EXPECT_EQ(f.at(2).status, TrackStatus::Error);
    EXPECT_TRUE(f.at(2).hasAudio());  // analysis failures keep the audio
    EXPECT_EQ(f.notices.last(), "s-good2.wav: Analyse fehlgeschlagen.");
    ASSERT_TRUE(testing::waitUntil([&] { return !f.session->processing(); }));
}

TEST(SessionQueue, ManualValuesSurviveAFailedReanalysisAndGiveWayToASuccessfulOne) {
    SessionFixture f;
    f.add({good(1)});
    ASSERT_TRUE(f.settle());
    f.stage->answer(success(120, "A Minor"));
    ASSERT_TRUE(testing::waitUntil([&] { return !f.session->processing(); }));

    f.session->enterBpm(99.5);
    f.session->chooseKey("C Major");
    EXPECT_TRUE(f.at(0).bpmManual && f.at(0).keyManual);

    f.session->reanalyze();
    ASSERT_TRUE(testing::waitUntil([&] { return !f.stage->pending.empty(); }));
    f.stage->answer(failure("Analyse dauert zu lange. BPM und Tonart bitte manuell eingeben."));
    EXPECT_EQ(f.at(0).status, TrackStatus::Error);
    EXPECT_EQ(f.at(0).bpm, 99.5);
    EXPECT_EQ(f.at(0).key, "C Major");
    EXPECT_TRUE(f.at(0).bpmManual && f.at(0).keyManual);
    EXPECT_TRUE(canExport(f.at(0)));  // an analysis failure with the user's values stays exportable

    f.session->reanalyze();
    ASSERT_TRUE(testing::waitUntil([&] { return !f.stage->pending.empty(); }));
    f.stage->answer(success(128, "F# Minor"));
    EXPECT_EQ(f.at(0).bpm, 128);
    EXPECT_EQ(f.at(0).key, "F# Minor");
    EXPECT_FALSE(f.at(0).bpmManual || f.at(0).keyManual);
}

TEST(SessionEdits, HalvingAndDoublingRoundAndStayInRange) {
    SessionFixture f;
    f.add({good(1)});
    ASSERT_TRUE(f.settle());
    f.stage->answer(success(0, ""));
    struct Case { double bpm; double factor; double expected; };
    for (const Case c : {Case{120.25, 0.5, 60.13}, {99.99, 2, 199.98}, {300, 2, 400}, {30, 0.5, 20}, {0, 2, 0}}) {
        f.session->enterBpm(c.bpm);
        f.session->multiplyBpm(c.factor);
        EXPECT_EQ(f.at(0).bpm, c.expected) << c.bpm << " x " << c.factor;
    }
}

TEST(SessionQueue, ReanalysisIsServedBeforeLaterQueuedTracks) {
    SessionFixture f;
    f.add({good(1), good(2), good(3)});
    ASSERT_TRUE(f.settle());
    f.stage->answer(success(100, "C Major"));
    ASSERT_TRUE(f.settle());  // track 2 now analysing, 3 queued
    const QString first = f.at(0).id;
    const SharedAudio firstAudio = f.at(0).buffer;

    f.session->select(first);
    f.session->setStart(5);
    f.session->setPlaying(first);
    f.session->reanalyze();
    EXPECT_EQ(f.at(0).status, TrackStatus::Queued);
    EXPECT_EQ(f.at(0).message, QString::fromUtf8("Wartet auf erneute Analyse"));
    EXPECT_EQ(f.at(0).progress, 0);
    EXPECT_TRUE(f.session->playing().isEmpty());

    f.stage->answer(success(90, "D Major"));
    ASSERT_TRUE(f.settle());
    EXPECT_EQ(f.stage->started, (QStringList{first, f.at(1).id, first}));
    EXPECT_EQ(f.at(2).status, TrackStatus::Queued);
    // Re-analysis reuses the audio and Sample 0; nothing is decoded or detected again.
    EXPECT_EQ(f.at(0).buffer, firstAudio);
    EXPECT_EQ(f.at(0).start, 5);

    // A failed re-analysis keeps tempo and key.
    f.stage->answer(failure("Analyse fehlgeschlagen."));
    EXPECT_EQ(f.at(0).status, TrackStatus::Error);
    EXPECT_EQ(f.at(0).bpm, 100);
    EXPECT_EQ(f.at(0).key, "C Major");
    ASSERT_TRUE(f.settle());
    EXPECT_EQ(f.stage->started.last(), f.at(2).id);
}

TEST(SessionQueue, StageProgressAndLateOrRepeatedAnswers) {
    SessionFixture f;
    f.add({good(1), good(2)});
    ASSERT_TRUE(f.settle());
    auto stale = f.stage->pending.front().callbacks;
    stale.progress(40, "Tempo wird analysiert");
    EXPECT_EQ(f.at(0).progress, 40);
    EXPECT_EQ(f.at(0).message, "Tempo wird analysiert");
    f.stage->answer(success(100, "C Major"));
    stale.finished(success(50, "E Minor"));
    EXPECT_EQ(f.at(0).bpm, 100);
    ASSERT_TRUE(f.settle());
    EXPECT_EQ(f.at(1).status, TrackStatus::Analyzing);
    stale.finished(failure("x"));
    stale.progress(90, "x");
    EXPECT_EQ(f.at(1).status, TrackStatus::Analyzing);
    EXPECT_EQ(f.at(1).message, texts::preparingAnalysis());
    EXPECT_EQ(f.at(0).message, texts::ready());
}

// Closing the window mid-import discards the session at once: the decode is cancelled and
// its result never lands on a destroyed session.
TEST(SessionQueue, DiscardingTheSessionMidDecodeCancelsIt) {
    const QString path = tone("s-10min.flac", 600.0, 44100, 2);
    SessionFixture f;
    f.add({path});
    ASSERT_EQ(f.at(0).status, TrackStatus::Decoding);
    QElapsedTimer clock;
    clock.start();
    f.session.reset();
    EXPECT_LT(clock.elapsed(), 5000);
    testing::waitUntil([] { return false; }, 50);  // deliver whatever was posted
}

TEST(SessionSelection, QueuedSelectionGivesWayToTheNextDecodedTrack) {
    SessionFixture f;
    f.add({good(1), good(2)});
    ASSERT_TRUE(f.settle());
    f.session->select(f.at(1).id);  // still queued: the editor shows its empty state
    EXPECT_FALSE(f.session->current()->hasAudio());
    f.stage->answer(success(100, "C Major"));
    ASSERT_TRUE(f.settle());
    EXPECT_EQ(f.session->selectedId(), f.at(1).id);
    EXPECT_TRUE(f.session->current()->hasAudio());
}

TEST(SessionRemoval, RulesForBusyFailedAndSelectedTracks) {
    SessionFixture f;
    f.add({bad(), good(1), good(2), good(3)});
    ASSERT_TRUE(f.settle());
    const QString failed = f.at(0).id, one = f.at(1).id, two = f.at(2).id, three = f.at(3).id;

    // Busy: refused with a notice, nothing changes.
    f.session->select(one);
    f.session->removeSelected();
    EXPECT_EQ(f.notices.last(), QString::fromUtf8("Bitte warte, bis die Analyse abgeschlossen ist."));
    EXPECT_EQ(f.session->tracks().size(), 4u);
    f.session->removeFailed(one);  // only for failed tracks without audio
    EXPECT_EQ(f.session->tracks().size(), 4u);

    for (int i = 0; i < 3; ++i) {
        f.stage->answer(success(100, "C Major"));
        ASSERT_TRUE(f.settle());
    }

    // Removing the selected track selects the first remaining one with audio, skipping the failed one.
    f.session->select(two);
    f.session->setPlaying(two);
    f.session->removeSelected();
    EXPECT_EQ(f.session->selectedId(), one);
    EXPECT_TRUE(f.session->playing().isEmpty());

    // A failed track that is not selected goes without touching the selection or playback.
    f.session->setPlaying(one);
    f.session->removeFailed(failed);
    EXPECT_EQ(f.session->selectedId(), one);
    EXPECT_EQ(f.session->playing(), one);
    EXPECT_EQ(f.session->tracks().size(), 2u);

    f.session->removeSelected();
    EXPECT_EQ(f.session->selectedId(), three);
    f.session->removeSelected();
    EXPECT_TRUE(f.session->selectedId().isEmpty());
    EXPECT_TRUE(f.session->tracks().empty());
}

TEST(SessionRemoval, RemovingTheSelectedFailedTrackSelectsTheFirstWithAudio) {
    SessionFixture f;
    f.add({good(1), bad()});
    ASSERT_TRUE(f.settle());
    f.stage->answer(success(100, "C Major"));
    ASSERT_TRUE(f.settle());
    f.session->select(f.at(1).id);
    f.session->removeFailed(f.at(1).id);
    EXPECT_EQ(f.session->selectedId(), f.at(0).id);
}

TEST(TrackAnalysisTool, ListsTracksAndRefusesParameters) {
    SessionFixture f;
    f.add({good(1), good(2)});
    ASSERT_TRUE(f.settle());
    f.stage->answer(success(128.25, "F# Minor"));
    ASSERT_TRUE(f.settle());

    const auto out = readTrackAnalysis(*f.session, QJsonObject{});
    ASSERT_TRUE(out.ok());
    const QJsonArray tracks = out->value("tracks").toArray();
    ASSERT_EQ(tracks.size(), 2);
    const QJsonObject ready = tracks[0].toObject();
    EXPECT_EQ(ready["name"].toString(), "s-good1.wav");
    EXPECT_EQ(ready["status"].toString(), "ready");
    EXPECT_EQ(ready["bpm"].toDouble(), 128.25);
    EXPECT_EQ(ready["key"].toString(), "F# Minor");
    EXPECT_EQ(ready["startSample"].toInteger(), f.at(0).start);
    EXPECT_EQ(ready["sampleRate"].toInt(), 22050);
    EXPECT_TRUE(ready["ready"].toBool());
    const QJsonObject analysing = tracks[1].toObject();
    EXPECT_EQ(analysing["status"].toString(), "analyzing");
    EXPECT_EQ(analysing["bpm"].toDouble(), 0.0);
    EXPECT_FALSE(analysing["ready"].toBool());

    SessionFixture fresh;
    fresh.add({good(3)});
    const auto queued = readTrackAnalysis(*fresh.session, QJsonObject{});
    ASSERT_TRUE(queued.ok());
    EXPECT_FALSE(queued->value("tracks").toArray()[0].toObject().contains("sampleRate"));

    for (const QJsonValue& input : {QJsonValue(QJsonObject{{"track", 1}}), QJsonValue(), QJsonValue(QJsonValue::Undefined),
                                    QJsonValue(QJsonArray{}), QJsonValue("x")}) {
        const auto refused = readTrackAnalysis(*f.session, input);
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(refused.message(), "Keine Parameter erlaubt.");
    }
    const QJsonObject tool = readTrackAnalysisTool();
    EXPECT_EQ(tool["name"].toString(), "read_track_analysis");
    EXPECT_EQ(tool["inputSchema"].toObject()["additionalProperties"].toBool(true), false);
    EXPECT_TRUE(tool["annotations"].toObject()["readOnlyHint"].toBool());
}

// A quiet tone (about −54 dBFS) after half a second of digital silence.
QString quietLateTone() {
    return fixtures::cached("s-quiet.wav", [](const QString& out) {
        return fixtures::run("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                                        "aevalsrc=if(gte(t\\,0.5)\\,0.002*sin(2*PI*440*t)\\,0):s=44100:d=2", out});
    });
}

TEST(SampleZero, ApplyDetectsAgainOnlyWhenAsked) {
    SessionFixture f;
    f.add({quietLateTone()});
    ASSERT_TRUE(f.settle());
    const std::int64_t detected = f.at(0).start;
    EXPECT_NEAR(static_cast<double>(detected), 22050.0, 20.0);
    EXPECT_FALSE(f.at(0).silent);

    f.session->setThreshold(-48);  // stored only
    EXPECT_EQ(f.at(0).threshold, -48);
    EXPECT_EQ(f.at(0).start, detected);

    f.session->applyThreshold(-48);  // above the tone: nothing sustained
    EXPECT_TRUE(f.at(0).silent);
    EXPECT_EQ(f.at(0).start, 0);
    EXPECT_EQ(f.notices.last(), texts::noStableStart());

    f.notices.clear();
    f.session->applyThreshold(-60);
    f.session->applyThreshold(-60);
    EXPECT_FALSE(f.at(0).silent);
    EXPECT_EQ(f.at(0).start, detected);
    EXPECT_EQ(f.notices, QStringList(2, texts::startDetectedAgain()));
    EXPECT_EQ(f.at(0).status, TrackStatus::Analyzing);  // the lifecycle is not touched
}

TEST(SampleZero, SetStartRoundsAndClamps) {
    SessionFixture f;
    f.add({good(1)});
    ASSERT_TRUE(f.settle());
    const std::int64_t frames = f.at(0).buffer->frames();
    const struct {
        double value;
        std::int64_t start;
    } kCases[] = {{10.5, 11}, {10.49, 10}, {-3, 0}, {1e300, frames - 1}, {static_cast<double>(frames), frames - 1},
                  {std::numeric_limits<double>::quiet_NaN(), 0}, {-std::numeric_limits<double>::infinity(), 0}};
    int stops = 0;
    QObject::connect(f.session.get(), &Session::playbackStopped, [&] { ++stops; });
    for (const auto& c : kCases) {
        f.session->setPlaying(f.at(0).id);
        f.session->setStart(c.value);
        EXPECT_EQ(f.at(0).start, c.start) << c.value;
    }
    EXPECT_EQ(stops, static_cast<int>(std::size(kCases)));
}

// A switched-on loop is fitted again wherever the grid moves. Sample 0 set: a loop that no
// longer fits goes off quietly (the apply button's notice follows); tempo typed or halved or
// doubled: off with its notice; a successful analysis: the old bounds stay.
TEST(LoopRefit, ThreeOutcomesByWhatMovedTheGrid) {
    SessionFixture f;
    // 10 s at 22.05 kHz: 16 beats at 120 BPM (8 s) fit from Sample 0, at 60 BPM (16 s) not.
    f.add({tone(QStringLiteral("s-loop.wav"), 10.0, 22050, 1)});
    ASSERT_TRUE(f.settle());
    f.stage->answer(success(120, "A Minor"));
    const QString id = f.at(0).id;
    const QString doesNotFit = texts::loopDoesNotFit(4);
    EXPECT_EQ(doesNotFit, QStringLiteral("4-Takt-Loop passt ab Sample 0 bei diesem BPM-Wert nicht in den Track."));
    const auto loopAtSampleZero = [&] {
        const Track& t = f.at(0);
        f.session->setLoop(id, placeLoop({t.buffer->frames(), 22050.0, t.start, t.bpm}));
        ASSERT_TRUE(f.at(0).loopEnabled);
        f.notices.clear();
    };

    // Typing a tempo that still fits moves the loop onto the new grid.
    f.session->setStart(1000);
    loopAtSampleZero();
    f.session->enterBpm(128);
    EXPECT_TRUE(f.at(0).loopEnabled);
    EXPECT_EQ(f.at(0).loopStart, 1000);
    EXPECT_EQ(f.at(0).loopEnd, 1000 + 165375);  // 16 beats of 10335.9375 frames
    EXPECT_TRUE(f.notices.isEmpty());

    // Typing, halving: off, with the notice.
    f.session->enterBpm(120);
    loopAtSampleZero();
    f.session->enterBpm(30);
    EXPECT_FALSE(f.at(0).loopEnabled);
    EXPECT_EQ(f.notices, QStringList{doesNotFit});
    f.session->enterBpm(120);
    loopAtSampleZero();
    f.session->multiplyBpm(0.5);
    EXPECT_FALSE(f.at(0).loopEnabled);
    EXPECT_EQ(f.notices, QStringList{doesNotFit});

    // Sample 0 moved so late that no loop fits: off, without a notice of its own.
    f.session->enterBpm(120);
    f.session->setStart(1000);
    loopAtSampleZero();
    f.session->setStart(5 * 22050);
    EXPECT_FALSE(f.at(0).loopEnabled);
    EXPECT_TRUE(f.notices.isEmpty());

    // An analysis that gives a tempo at which no loop fits keeps the loop where it was.
    f.session->setStart(1000);
    loopAtSampleZero();
    const Track before = f.at(0);
    f.session->reanalyze();
    ASSERT_TRUE(f.settle());
    f.stage->answer(success(60, "A Minor"));
    EXPECT_TRUE(f.at(0).loopEnabled);
    EXPECT_EQ(f.at(0).loopStart, before.loopStart);
    EXPECT_EQ(f.at(0).loopEnd, before.loopEnd);
    EXPECT_TRUE(f.notices.isEmpty());

    // Play clears every loop first.
    f.session->clearLoops();
    EXPECT_FALSE(f.at(0).loopEnabled);
    EXPECT_EQ(f.at(0).loopEnd, 0);
}

}  // namespace
}  // namespace korvani
