// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "jobs/analysis/analysis_job.h"
#include "jobs/analysis/tempo_stage.h"
#include "jobs/analysis/tonality_stage.h"
#include "event_loop.h"

#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>
#include <thread>

namespace korvani {
namespace {

// Runs analyses through analyze() and turns the event loop until the answer has arrived. startRun
// ties the two callbacks to an Outcome, which collects progress in order and keeps the latest
// answer. The callbacks hold a reference to the Outcome, so it must outlive the run; the tests
// declare it first for that reason. The earlier tests supply their own job bodies or launcher,
// while the last two run the real analysis stages.
struct Outcome {
    std::vector<std::pair<double, QString>> progress;
    std::optional<Result<AnalysisResult>> result;
};

// The caller must keep the returned run while it waits: destroying it cuts off the callbacks, as
// the doomed run below shows.
std::unique_ptr<AnalysisRun> startRun(Outcome& outcome, AnalysisOptions options, std::vector<float> audio = {}) {
    // Answers are delivered through the Qt event loop, which needs an application object.
    testing::ensureApplication();
    return analyze(
        std::move(audio), [&](double value, const QString& label) { outcome.progress.emplace_back(value, label); },
        [&](Result<AnalysisResult> result) { outcome.result = std::move(result); }, std::move(options));
}

// The label is fixed and the record is null, so the tests tell these messages apart by their
// value.
AnalysisJobMessage progressMessage(double value) {
    return {AnalysisJobMessage::Type::Progress, value, QStringLiteral("Abschnitt"), nullptr, {}};
}

TEST(AnalysisJob, PassesProgressOnAndEndsWithTheRecordOrTheJobsError) {
    Outcome good;
    auto run = startRun(good, {.body = [](std::vector<float> audio, std::stop_token, const auto& send) {
                                   send(progressMessage(5));
                                   auto record = std::make_shared<AnalysisResult>();
                                   // Carries the length of the received signal out in the record,
                                   // so that the test can see that all 7 samples arrived.
                                   record->bpm = static_cast<double>(audio.size());
                                   send({AnalysisJobMessage::Type::Result, 0, {}, record, {}});
                                   send(progressMessage(99));  // after the answer: ignored
                               }},
                       std::vector<float>(7, 0.0f));
    // The job may already have finished, but callbacks wait for the event loop, which has not
    // turned since the start.
    EXPECT_FALSE(good.result.has_value()) << "no answer before start returns";
    testing::waitUntil([&] { return good.result.has_value(); });
    ASSERT_TRUE(good.result && good.result->ok());
    EXPECT_EQ(good.result->value().bpm, 7);  // the signal moved into the job whole
    // The condition never holds, so this just turns the event loop for 50 ms and gives the message
    // sent after the result time to show up.
    testing::waitUntil([] { return false; }, 50);
    ASSERT_EQ(good.progress.size(), 1u);
    EXPECT_EQ(good.progress[0].first, 5);

    Outcome bad;
    auto failing = startRun(bad, {.body = [](std::vector<float>, std::stop_token, const auto& send) {
                                      send({AnalysisJobMessage::Type::Error, 0, {}, nullptr, QStringLiteral("Invalid tempo section parameters")});
                                  }});
    testing::waitUntil([&] { return bad.result.has_value(); });
    ASSERT_TRUE(bad.result && !bad.result->ok());
    EXPECT_EQ(bad.result->message(), QStringLiteral("Invalid tempo section parameters"));
}

TEST(AnalysisJob, AJobThatCannotStartFailsWithThePlatformTextOrOurOwn) {
    // The empty text is the case where the platform names no reason; the run must then supply its
    // own message instead of an empty one.
    for (const QString& platform : {QString(), QStringLiteral("Resource temporarily unavailable")}) {
        Outcome outcome;
        auto run = startRun(outcome, {.body = [](std::vector<float>, std::stop_token, const auto&) {},
                                      .launch = [platform](JobWork) -> Result<JobHandle> { return Error{platform}; }});
        // A failed start is also reported through the event loop, so the caller holds the run
        // before its callback fires.
        EXPECT_FALSE(outcome.result.has_value());
        testing::waitUntil([&] { return outcome.result.has_value(); });
        ASSERT_TRUE(outcome.result && !outcome.result->ok());
        EXPECT_EQ(outcome.result->message(),
                  platform.isEmpty() ? QString::fromUtf8("Analyse konnte nicht gestartet werden.") : platform);
    }
}

TEST(AnalysisJob, ASilentJobRunsIntoTheTimeLimitAndLaterAnswersAreIgnored) {
    // The job's thread holds references to both flags. The test must therefore see bodyDone before
    // it returns, or the thread would touch variables that are gone.
    std::atomic<bool> release = false;
    std::atomic<bool> bodyDone = false;
    Outcome outcome;
    // The body ignores its stop token and sends nothing until released, so only the time limit can
    // bring an answer.
    auto run = startRun(outcome, {.timeLimit = std::chrono::milliseconds(100),
                                  .body = [&](std::vector<float>, std::stop_token, const auto& send) {
                                      while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
                                      send({AnalysisJobMessage::Type::Result, 0, {}, std::make_shared<AnalysisResult>(), {}});
                                      bodyDone = true;
                                  }});
    testing::waitUntil([&] { return outcome.result.has_value(); });
    ASSERT_TRUE(outcome.result && !outcome.result->ok());
    EXPECT_EQ(outcome.result->message(),
              QString::fromUtf8("Analyse dauert zu lange. BPM und Tonart bitte manuell eingeben."));
    // Released only after the failure has arrived, so the result is certain to come late.
    release = true;
    // First the body has to send, then the loop needs another 50 ms to deliver; checking right
    // after the send could miss a wrongly accepted result.
    testing::waitUntil([&] { return bodyDone.load(); });
    testing::waitUntil([] { return false; }, 50);
    EXPECT_FALSE(outcome.result->ok()) << "the late result did not replace the failure";

    // A run destroyed while its job still computes: the job's late messages go nowhere.
    std::atomic<bool> release2 = false, done2 = false;
    Outcome dropped;
    auto doomed = startRun(dropped, {.body = [&](std::vector<float>, std::stop_token, const auto& send) {
                                         while (!release2) std::this_thread::sleep_for(std::chrono::milliseconds(5));
                                         send(progressMessage(10));
                                         done2 = true;
                                     }});
    // The run goes before the body is released, so the progress message is certain to be sent with
    // no run left to receive it.
    doomed.reset();
    release2 = true;
    testing::waitUntil([&] { return done2.load(); });
    testing::waitUntil([] { return false; }, 50);
    EXPECT_TRUE(dropped.progress.empty());
}

// A job past its time limit is asked to stop: it starts no further section, sends nothing
// more, and has let go of its signal before the next track's job has finished.
TEST(AnalysisJob, AJobPastItsTimeLimitStopsWithinOneSection) {
    // Counts what the stages send. The fields are atomic because the job's thread writes them
    // while the test runs on its own thread.
    struct Watch {
        std::atomic<int> sections = 0;            // announced by the stages
        std::atomic<int> sectionsAfterStop = 0;
        std::atomic<bool> sentAnswer = false;
    };
    // Wraps the real body so that messages are counted and then passed on unchanged. The closure
    // owns a share of the Watch, which keeps the counters alive for as long as the job may use
    // them.
    auto watched = [](std::shared_ptr<Watch> watch) {
        return [watch, body = standardAnalysisBody(1)](std::vector<float> audio, std::stop_token stop,
                                                      const std::function<void(AnalysisJobMessage)>& send) {
            body(std::move(audio), stop, [&](AnalysisJobMessage message) {
                if (message.type == AnalysisJobMessage::Type::Progress) {
                    ++watch->sections;
                    // The token is read as the message is sent: progress announced with a stop
                    // already requested means a section begun too late.
                    if (stop.stop_requested()) ++watch->sectionsAfterStop;
                } else {
                    // Whatever is not progress is a final answer, whether a record or an error.
                    watch->sentAnswer = true;
                }
                send(std::move(message));
            });
        };
    };
    JobHandle firstJob;
    // Starts the job as usual but keeps a copy of its handle. The run answers at the time limit
    // while the job may still be computing, so waiting for the job itself needs the handle.
    auto keepHandle = [&firstJob](JobWork work) -> Result<JobHandle> {
        Result<JobHandle> job = startJob(std::move(work));
        if (job) firstJob = *job;
        return job;
    };

    // Ten minutes of noise: some twenty tempo sections, each far longer than the limit.
    std::vector<float> noise(static_cast<size_t>(44100 * 600));
    std::uint32_t seed = 1;
    // A linear congruential generator that relies on unsigned wrap-around. The shift leaves 24
    // bits, which a float holds exactly, and dividing by 2^24 and subtracting 0.5 gives values
    // from -0.5 to just under 0.5. The fixed seed makes the signal the same on each run.
    for (float& v : noise) v = static_cast<float>((seed = seed * 1664525u + 1013904223u) >> 8) / 16777216.0f - 0.5f;
    auto first = std::make_shared<Watch>();
    Outcome slow;
    auto slowRun = startRun(slow, {.timeLimit = std::chrono::milliseconds(200), .body = watched(first), .launch = keepHandle},
                            std::move(noise));
    testing::waitUntil([&] { return slow.result.has_value(); });
    ASSERT_TRUE(slow.result && !slow.result->ok());

    // The next track starts at once, as the import queue does.
    auto second = std::make_shared<Watch>();
    Outcome next;
    auto nextRun = startRun(next, {.body = watched(second)}, std::vector<float>(44100 * 2, 0.0f));
    testing::waitUntil([&] { return next.result.has_value(); }, 240000);
    // Two seconds of silence still end with a record, not an error.
    ASSERT_TRUE(next.result && next.result->ok());

    // The counters are final only once the job has ended; read sooner, they could miss a section
    // or an answer still to come.
    firstJob.wait();
    // An upper bound rather than an exact count, since how far the job gets within 200 ms depends
    // on the machine.
    EXPECT_LE(first->sections.load(), 2) << "the stopped job went on through the track";
    EXPECT_EQ(first->sectionsAfterStop.load(), 0);
    EXPECT_FALSE(first->sentAnswer.load());
}

std::vector<float> lcgNoise(std::size_t length) {
    std::vector<float> noise(length);
    std::uint32_t seed = 1;
    for (float& v : noise) v = static_cast<float>((seed = seed * 1664525u + 1013904223u) >> 8) / 16777216.0f - 0.5f;
    return noise;
}

// A stop request reaches the algorithms between their frames, not only between sections:
// a job whose limit passes inside its first (and only) tempo section ends within a second.
TEST(AnalysisJob, AJobStoppedInsideItsOnlySectionEndsWithinASecond) {
    std::vector<float> signal = lcgNoise(44100 * 39);  // under 40 s: one tempo section
    // The limit passes halfway through the tempo stage's own run in this build on this
    // machine: a fixed limit outlasts the whole section in an optimised build.
    QElapsedTimer tempo;
    tempo.start();
    ASSERT_TRUE(analyzeTempo(signal, {}, {.threads = 1}).ok());
    const auto limit = std::chrono::milliseconds(std::max<qint64>(1, tempo.elapsed() / 2));
    JobHandle job;
    Outcome outcome;
    auto run = startRun(outcome,
                        {.timeLimit = limit,
                         .body = standardAnalysisBody(1),
                         .launch = [&job](JobWork work) -> Result<JobHandle> {
                             Result<JobHandle> started = startJob(std::move(work));
                             if (started) job = *started;
                             return started;
                         }},
                        std::move(signal));
    testing::waitUntil([&] { return outcome.result.has_value(); }, 60000);
    ASSERT_TRUE(outcome.result && !outcome.result->ok());
    QElapsedTimer sinceStop;
    sinceStop.start();
    ASSERT_TRUE(outcome.progress.size() == 1) << "the limit passed inside the first section";
    testing::waitUntil([&] { return job.finished(); }, 10000);
    EXPECT_TRUE(job.finished());
    EXPECT_LT(sinceStop.elapsed(), 1000);
}

// The same inside one tonal section, and in each stage on its own.
TEST(AnalysisJob, EachStageStopsInsideASection) {
    const std::vector<float> signal = lcgNoise(44100 * 39);
    const std::function<bool(std::stop_token)> kStages[] = {
        [&](std::stop_token stop) { return !analyzeTempo(signal, {}, {.threads = 1, .stop = stop}).ok(); },
        [&](std::stop_token stop) { return !analyzeTonality(signal, {}, {.threads = 1, .stop = stop}).ok(); },
    };
    for (std::size_t i = 0; i < std::size(kStages); ++i) {
        SCOPED_TRACE(i);
        // The stop comes halfway through the stage's own unstopped run in this build on this
        // machine: a fixed delay outlasts the whole stage in an optimised build. A busy machine
        // can run the second pass faster than the first, so a pass that beat its stop is
        // repeated with the stop coming sooner; at 1 ms it comes well inside the section.
        QElapsedTimer whole;
        whole.start();
        ASSERT_FALSE(kStages[i](std::stop_token{})) << "an unstopped stage gives a result";
        bool stopped = false;
        for (qint64 delay = std::max<qint64>(1, whole.elapsed() / 2); !stopped; delay = delay / 4) {
            std::stop_source source;
            QElapsedTimer sinceStop;
            std::jthread stopper([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(std::max<qint64>(1, delay)));
                sinceStop.start();
                source.request_stop();
            });
            stopped = kStages[i](source.get_token());
            stopper.join();
            if (stopped) EXPECT_LT(sinceStop.elapsed(), 1000);
            else ASSERT_GT(delay, 1) << "a stopped stage gives no result";
        }
    }
}

// The real stages end to end on a short signal: a 120 BPM click track over an A minor chord.
TEST(AnalysisJob, StandardBodyFindsTempoAndKeyWithProgressInOrder) {
    const int rate = 44100;
    std::vector<float> audio(static_cast<size_t>(rate * 12));
    for (size_t n = 0; n < audio.size(); ++n) {
        const double t = static_cast<double>(n) / rate;
        double v = 0;
        // A, C and E at 0.1 each, the notes of the A minor triad that the key check expects.
        for (double f : {220.0, 261.63, 329.63}) v += 0.1 * std::sin(2 * std::numbers::pi * f * t);
        // A click every 0.5 s makes 120 BPM.
        const double sinceBeat = std::fmod(t, 0.5);
        // The burst lasts 10 ms and has decayed to e^-4, about 2 percent, when it is cut off.
        // Chord and click together stay below 0.3 + 0.6 = 0.9, within full scale.
        if (sinceBeat < 0.01) v += 0.6 * std::exp(-sinceBeat * 400) * std::sin(2 * std::numbers::pi * 1500 * t);
        audio[n] = static_cast<float>(v);
    }
    Outcome outcome;
    // Empty options leave the body, the launcher and the time limit at their defaults.
    auto run = startRun(outcome, {}, std::move(audio));
    testing::waitUntil([&] { return outcome.result.has_value(); }, 240000);
    // The text is read only if an answer came, so a wait that ran out fails cleanly here.
    ASSERT_TRUE(outcome.result && outcome.result->ok()) << (outcome.result ? outcome.result->message().toStdString() : "");
    const AnalysisResult& result = outcome.result->value();
    EXPECT_NEAR(result.bpm, 120, 0.5);
    EXPECT_EQ(result.key, QStringLiteral("A Minor"));
    ASSERT_FALSE(outcome.progress.empty());
    // With 12 s of signal the tempo stage has a single section, announced as 1/1 before anything
    // else.
    EXPECT_EQ(outcome.progress.front().first, 5);
    EXPECT_EQ(outcome.progress.front().second, QStringLiteral("Abschnitt 1/1 analysieren"));
    for (size_t i = 1; i < outcome.progress.size(); ++i)
        EXPECT_GT(outcome.progress[i].first, outcome.progress[i - 1].first);
    EXPECT_EQ(outcome.progress.back().first, 35);  // one tonal section of 12 s
}

}  // namespace
}  // namespace korvani
