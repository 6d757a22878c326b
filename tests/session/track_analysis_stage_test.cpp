// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "session/track_analysis_stage.h"
#include "session_harness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <mutex>

namespace korvani {
namespace {

using testing::ensureApplication;
using testing::waitUntil;

// Drives a TrackAnalysisStage with synthetic audio and a scripted analysis job, and checks the
// outcome, the samples the job got and the progress reports. makeStage builds a stage whose job
// body records into a StageRun; startAndWait then starts it and waits until the finished callback
// has filled in the outcome of that same StageRun. Both hold the StageRun by reference, so it is
// declared before the stage and outlives it. Where a cross-check has to stay quiet,
// MuteKeyCheckJob takes its place.
SharedAudio audioOf(std::vector<std::vector<float>> channels, int rate) {
    auto audio = std::make_shared<DecodedAudio>();
    audio->sampleRate = rate;
    audio->channels = std::move(channels);
    return audio;
}

// The mean square of the result is level² / 2 over whole periods, so 0.125 at the default level;
// the energy checks below build on that figure.
std::vector<float> sine(std::size_t length, double frequency, int rate, double level = 0.5) {
    std::vector<float> out(length);
    for (std::size_t i = 0; i < length; ++i)
        out[i] = static_cast<float>(level * std::sin(2 * 3.141592653589793 * frequency * static_cast<double>(i) / rate));
    return out;
}

// A cross-check job that starts and then never answers.
class MuteKeyCheckJob final : public KeyCheckJob {
public:
    // Success here means the stage is left with silence to deal with, not with a failed start.
    Status start() override { return succeeded(); }
    void send(KeyCheckRequest) override {}
    void end() override {}
};

// The job body fills jobInput and jobStarted, the stage's callbacks fill the rest. Tests read them
// after startAndWait has returned.
struct StageRun {
    std::vector<std::pair<double, QString>> progress;
    // Stays empty until the finished callback runs, which is what startAndWait waits for.
    std::optional<AnalysisOutcome> outcome;
    std::vector<float> jobInput;  // what the analysis job received
    bool jobStarted = false;
};

// A stage whose analysis job records its input and answers with a fixed record (or error).
std::unique_ptr<TrackAnalysisStage> makeStage(StageRun& run, std::function<AnalysisResult()> answer,
                                              KeyFinderOptions keyFinder = {}, QString jobError = {}) {
    TrackAnalysisOptions options;
    options.keyFinder = std::move(keyFinder);
    // `run` is captured by reference but `answer` and `jobError` by copy, because the body runs
    // after makeStage has returned and its parameters are gone.
    options.analysis.body = [&run, answer, jobError](std::vector<float> audio, std::stop_token, const auto& send) {
        run.jobStarted = true;
        run.jobInput = std::move(audio);
        send({AnalysisJobMessage::Type::Progress, 5, QStringLiteral("Abschnitt 1/1 analysieren"), nullptr, {}});
        send({AnalysisJobMessage::Type::Progress, 35, QStringLiteral("Abschnitt 1/1 analysieren"), nullptr, {}});
        // Progress has gone out by now even for a failing job. The return keeps a Result from
        // following the Error.
        if (!jobError.isEmpty()) {
            send({AnalysisJobMessage::Type::Error, 0, {}, nullptr, jobError});
            return;
        }
        // `answer` is called only here, so with a jobError set it is never used.
        send({AnalysisJobMessage::Type::Result, 0, {}, std::make_shared<AnalysisResult>(answer()), {}});
    };
    return std::make_unique<TrackAnalysisStage>(std::move(options));
}

// Returns void because the fatal ASSERT macros of GoogleTest can only be used in functions that
// do.
void startAndWait(TrackAnalysisStage& stage, StageRun& run, SharedAudio audio, bool silent = false) {
    AnalysisStage::Callbacks callbacks;
    callbacks.progress = [&run](double value, const QString& label) { run.progress.emplace_back(value, label); };
    callbacks.finished = [&run](AnalysisOutcome outcome) { run.outcome = std::move(outcome); };
    stage.start(AnalysisRequest{QStringLiteral("t"), std::move(audio), 0, silent}, std::move(callbacks));
    ASSERT_FALSE(run.outcome.has_value()) << "never answers from inside start()";
    ASSERT_TRUE(waitUntil([&] { return run.outcome.has_value(); }, 120000));
}

// Key and candidate agree and only the tempo varies, so a test can pick a value that shows how it
// is rounded.
AnalysisResult aMinorAt(double bpm) {
    AnalysisResult result;
    result.bpm = bpm;
    result.key = QStringLiteral("A Minor");
    result.keyCandidate = QStringLiteral("A Minor");
    return result;
}

TEST(TrackAnalysisStage, ASilentTrackFailsBeforeAnyJobStarts) {
    ensureApplication();
    StageRun run;
    auto stage = makeStage(run, [] { return AnalysisResult{}; });
    // The request's silent flag is set and the samples are zero as well, so this does not tell
    // which of the two the stage goes by.
    startAndWait(*stage, run, audioOf({std::vector<float>(1000, 0.0f)}, 44100), /*silent=*/true);
    ASSERT_TRUE(std::holds_alternative<AnalysisFailure>(*run.outcome));
    EXPECT_EQ(std::get<AnalysisFailure>(*run.outcome).message,
              QString::fromUtf8("Kein ausreichendes Signal erkannt. BPM und Tonart bitte selbst festlegen."));
    EXPECT_FALSE(run.jobStarted);
}

TEST(TrackAnalysisStage, FoldsResamplesMergesAndMapsProgress) {
    ensureApplication();
    // 10 s at 48 kHz of an A minor-ish tone whose right channel is the left inverted: the job
    // must get one channel (not the silent average), resampled to exactly 441000 samples.
    auto left = sine(480000, 440, 48000);
    std::vector<float> right(left.size());
    for (std::size_t i = 0; i < left.size(); ++i) right[i] = -left[i];
    StageRun run;
    auto stage = makeStage(run, [] { return aMinorAt(120.125); });
    startAndWait(*stage, run, audioOf({left, right}, 48000));

    ASSERT_TRUE(std::holds_alternative<AnalysisSuccess>(*run.outcome));
    const auto& success = std::get<AnalysisSuccess>(*run.outcome);
    // 480000 samples * 44100 / 48000 = 441000.
    ASSERT_EQ(run.jobInput.size(), 441000u);
    double energy = 0;
    for (float v : run.jobInput) energy += static_cast<double>(v) * v;
    EXPECT_GT(energy / 441000.0, 0.1);  // a sine of 0.5 has mean square 0.125; the average would be 0
    // 120.125 is exact in binary, so rounding to two decimals meets a true tie: it must go up to
    // 120.13, where round-half-to-even would give 120.12.
    EXPECT_EQ(success.bpm, 120.13);
    EXPECT_EQ(success.key, QStringLiteral("A Minor"));
    EXPECT_TRUE(success.result.keyFinderStatus.has_value());

    // Analysis progress is scaled to 82 %; the cross-check's never lowers what is shown. The
    // two run side by side, so their reports interleave in any order.
    const QString crossCheck = QString::fromUtf8("Tonart gegenprüfen");
    // The label is the only thing that tells the two sources of progress apart.
    std::vector<double> analysis;
    for (const auto& [value, label] : run.progress)
        if (label != crossCheck) analysis.push_back(value);
    ASSERT_EQ(analysis.size(), 2u);
    // The job sent 5 and 35, which become 4.1 and 28.7.
    EXPECT_DOUBLE_EQ(analysis[0], 5 * 0.82);
    EXPECT_DOUBLE_EQ(analysis[1], 35 * 0.82);
    // Each cross-check value is compared with the report just before it, whichever source that
    // came from. Analysis values are only taken over as the new mark, not checked against it.
    double shown = 0;
    for (const auto& [value, label] : run.progress) {
        if (label == crossCheck) {
            EXPECT_GE(value, shown);
            EXPECT_LE(value, 95.0);
        }
        shown = value;
    }
}

TEST(TrackAnalysisStage, AMonoTrackAtAnotherRateReachesTheJobAtTheExactLength) {
    ensureApplication();
    StageRun run;
    auto stage = makeStage(run, [] { return aMinorAt(90); });
    const auto mono = sine(480000, 440, 48000);
    startAndWait(*stage, run, audioOf({mono}, 48000));
    ASSERT_TRUE(std::holds_alternative<AnalysisSuccess>(*run.outcome));
    ASSERT_EQ(run.jobInput.size(), 441000u);
    // The resampled sine keeps its level (mean square of a 0.5 sine is 0.125).
    double energy = 0;
    // The first and last 1000 samples are left out, since a resampling filter lacks full input at
    // the edges; 439000 samples remain, hence the divisor.
    for (std::size_t i = 1000; i < 440000; ++i) energy += static_cast<double>(run.jobInput[i]) * run.jobInput[i];
    EXPECT_NEAR(energy / 439000.0, 0.125, 0.005);
}

TEST(TrackAnalysisStage, ACrossCheckThatFailsStillEndsReady) {
    ensureApplication();
    StageRun run;
    KeyFinderOptions silentCheck;
    // Short, because the mute job makes the test wait out the whole limit.
    silentCheck.timeLimit = std::chrono::milliseconds(50);
    silentCheck.makeJob = [] { return std::make_unique<MuteKeyCheckJob>(); };
    auto stage = makeStage(run, [] { return aMinorAt(100); }, silentCheck);
    startAndWait(*stage, run, audioOf({sine(44100, 440, 44100)}, 44100));
    ASSERT_TRUE(std::holds_alternative<AnalysisSuccess>(*run.outcome));
    const AnalysisResult& result = std::get<AnalysisSuccess>(*run.outcome).result;
    EXPECT_EQ(result.keyFinderStatus.value_or(QString()), QStringLiteral("error"));
    EXPECT_EQ(result.keyFinderError.value_or(QString()), QString::fromUtf8("Zusätzliche Tonartanalyse dauert zu lange."));
    // value_or(true) makes a missing flag fail too: it must be present and false.
    EXPECT_FALSE(result.keyConflict.value_or(true));
}

TEST(TrackAnalysisStage, AFailingAnalysisFailsAtOnceWithItsText) {
    ensureApplication();
    StageRun run;
    KeyFinderOptions slowCheck;
    slowCheck.makeJob = [] { return std::make_unique<MuteKeyCheckJob>(); };  // would wait three minutes
    auto stage = makeStage(run, [] { return AnalysisResult{}; }, slowCheck, QStringLiteral("Invalid tonal section parameters"));
    startAndWait(*stage, run, audioOf({sine(44100, 440, 44100)}, 44100));
    ASSERT_TRUE(std::holds_alternative<AnalysisFailure>(*run.outcome));
    // The job's text must arrive unchanged, without a translated or general message in its place.
    EXPECT_EQ(std::get<AnalysisFailure>(*run.outcome).message, QStringLiteral("Invalid tonal section parameters"));
}

TEST(TrackAnalysisStage, TheAnalysisTimeLimitFailsTheTrack) {
    ensureApplication();
    StageRun run;
    TrackAnalysisOptions options;
    options.analysis.timeLimit = std::chrono::milliseconds(50);
    options.analysis.body = [](std::vector<float>, std::stop_token, const auto&) {};  // never answers
    // Built by hand because the body from makeStage always sends a Result or an Error, and here
    // neither may come.
    TrackAnalysisStage stage(std::move(options));
    startAndWait(stage, run, audioOf({sine(44100, 440, 44100)}, 44100));
    ASSERT_TRUE(std::holds_alternative<AnalysisFailure>(*run.outcome));
    EXPECT_EQ(std::get<AnalysisFailure>(*run.outcome).message,
              QString::fromUtf8("Analyse dauert zu lange. BPM und Tonart bitte manuell eingeben."));
}

}  // namespace
}  // namespace korvani
