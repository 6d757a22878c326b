// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "jobs/keycheck/analyze_key_finder.h"
#include "event_loop.h"

#include <gtest/gtest.h>

#include <QMetaObject>

#include <memory>
#include <optional>
#include <vector>

namespace korvani {
namespace {

using namespace std::chrono_literals;
using testing::waitUntil;

// The tests compare this text and the next with the whole message of a failed result, so new
// wording in the run has to be repeated here. fromUtf8 is needed for the umlaut.
const QString kTooLong = QString::fromUtf8("Zusätzliche Tonartanalyse dauert zu lange.");
const QString kCouldNotStart = QString::fromUtf8("Zusätzliche Tonartanalyse konnte nicht gestartet werden.");

// What a scripted job saw; outlives the job, which the run deletes.
struct JobLog {
    // Filled in the order of sending. Requests are moved in whole, so the tests can still compare
    // the samples of a chunk after the job is gone.
    std::vector<KeyCheckRequest> requests;
    int overlapping = 0;  // requests sent while one was outstanding
    bool ended = false;
};

// A job double that answers from the event loop, as a job on another thread would.
class ScriptedJob : public KeyCheckJob {
public:
    // Answer replies to whatever it is sent. Silent records the request and says nothing.
    // FailAfterInitialize answers Initialize, then fails without a text. AnswerFinalTwiceThenFail
    // follows the final answer with a second final one, a non-final one and a failure.
    enum class Behaviour { Answer, Silent, FailAfterInitialize, AnswerFinalTwiceThenFail };

    ScriptedJob(std::shared_ptr<JobLog> log, Behaviour behaviour, QByteArray finalKey = "Bb Minor",
                Status startResult = succeeded())
        : log_(std::move(log)), behaviour_(behaviour), finalKey_(std::move(finalKey)), startResult_(std::move(startResult)) {}

    Status start() override { return startResult_; }
    // Logs the request and queues the reply, so the sender gets control back before any signal is
    // emitted.
    void send(KeyCheckRequest request) override {
        if (outstanding_) ++log_->overlapping;
        outstanding_ = true;
        // Both flags are taken before the request is moved into the log; the queued reply carries
        // them by value.
        const bool isFinal = request.kind == KeyCheckRequest::Kind::FinalDetection;
        const bool isInitialize = request.kind == KeyCheckRequest::Kind::Initialize;
        log_->requests.push_back(std::move(request));
        // Leaves outstanding_ set, so one more request sent to a silent job would count as
        // overlapping.
        if (behaviour_ == Behaviour::Silent) return;
        if (behaviour_ == Behaviour::FailAfterInitialize && !isInitialize) {
            // The empty message makes the run supply its own text.
            later([this] { emit failed(QString()); });
            return;
        }
        later([this, isFinal, isInitialize] {
            // Cleared before the signal goes out, because a directly connected receiver may send
            // the next request from inside it. Clearing it afterwards would count that request as
            // overlapping and lose track of it.
            outstanding_ = false;
            std::optional<QByteArray> data;
            if (isFinal) {
                data = finalKey_;
            } else if (!isInitialize) {
                data = QByteArray("C Major");  // running estimate, to be ignored
            }
            emit answered(KeyCheckAnswer{isFinal, data});
            // These signals follow in the same call that delivered the final answer, and
            // behaviour_ is read after it. The job object must therefore still exist when the run
            // has just finished; deleting it straight from the receiving slot would break this.
            if (isFinal && behaviour_ == Behaviour::AnswerFinalTwiceThenFail) {
                emit answered(KeyCheckAnswer{true, QByteArray("E Minor")});
                emit answered(KeyCheckAnswer{false, QByteArray()});
                emit failed(QStringLiteral("zu spät"));
            }
        });
    }
    void end() override { log_->ended = true; }

    // Speaks out of turn, for tests of answers that come too late.
    void answerNow(KeyCheckAnswer answer) { emit answered(answer); }
    void failNow(const QString& message) { emit failed(message); }

private:
    // With the job as context object, Qt drops calls still queued when the job is destroyed, so f
    // can use `this` freely.
    template <typename F>
    void later(F f) { QMetaObject::invokeMethod(this, std::move(f), Qt::QueuedConnection); }

    std::shared_ptr<JobLog> log_;
    Behaviour behaviour_;
    QByteArray finalKey_;
    Status startResult_;
    bool outstanding_ = false;
};

struct Outcome {
    std::vector<Result<QString>> results;  // more than one would be a fault
    std::vector<double> progress;
};

// Runs one analysis against a ScriptedJob and collects what the callbacks deliver. The run is
// declared last and so destroyed first, while the log and outcome its callbacks write to still
// exist.
struct Harness {
    std::shared_ptr<JobLog> log = std::make_shared<JobLog>();
    Outcome outcome;
    // Set when the run calls makeJob. Use it no later than the finishing callback, since the run
    // decides when the job is deleted.
    ScriptedJob* job = nullptr;  // owned by the run
    std::unique_ptr<KeyFinderRun> run;

    void start(std::vector<ChannelView> channels, int rate, ScriptedJob::Behaviour behaviour,
               QByteArray finalKey = "Bb Minor", Status startResult = succeeded(),
               std::chrono::milliseconds limit = kKeyCheckTimeLimit,
               std::function<void(const Result<QString>&)> onFinished = {}) {
        testing::ensureApplication();
        KeyFinderOptions options;
        options.timeLimit = limit;
        // Copies the parameters of start, but reaches log and job through `this`, so the harness
        // must stay where it is while the run lives.
        options.makeJob = [=, this]() -> std::unique_ptr<KeyCheckJob> {
            auto made = std::make_unique<ScriptedJob>(log, behaviour, finalKey, startResult);
            job = made.get();
            return made;
        };
        run = analyzeKeyFinder(
            std::move(channels), rate, [this](double f) { outcome.progress.push_back(f); },
            [this, onFinished](Result<QString> result) {
                // Stored before onFinished is called, so a second result provoked from inside that
                // callback would show up as a second entry.
                outcome.results.push_back(result);
                if (onFinished) onFinished(outcome.results.back());
            },
            options);
        // Holds even when the job fails to start: the caller must have the run in hand before its
        // callback fires.
        EXPECT_TRUE(outcome.results.empty()) << "finished before analyzeKeyFinder returned";
        waitUntil([this] { return !outcome.results.empty(); });
        // Anything still queued must not produce a second outcome.
        waitUntil([] { return false; }, 30);
    }
};

TEST(KeyFromAnswer, MapsFlatsAndNonKeys) {
    // Flats become the sharp of the same pitch and naturals stay as they are. Words that name no
    // key, and a missing answer, give an empty string.
    const std::pair<std::optional<QByteArray>, QString> cases[] = {
        {QByteArray("Bb Minor"), QStringLiteral("A# Minor")}, {QByteArray("Db Major"), QStringLiteral("C# Major")},
        {QByteArray("Eb Minor"), QStringLiteral("D# Minor")}, {QByteArray("Gb Major"), QStringLiteral("F# Major")},
        {QByteArray("Ab Minor"), QStringLiteral("G# Minor")}, {QByteArray("A Major"), QStringLiteral("A Major")},
        {QByteArray("C Minor"), QStringLiteral("C Minor")},   {QByteArray("Silence"), QString()},
        {QByteArray("Unknown"), QString()},                   {QByteArray(""), QString()},
        {std::nullopt, QString()},
    };
    for (const auto& [data, expected] : cases) EXPECT_EQ(keyFromAnswer(data), expected) << (data ? data->constData() : "nothing");
}

TEST(AnalyzeKeyFinder, TwelveSecondsOfStereoGoInThreeInterleavedChunks) {
    const std::size_t frames = 12 * 44100;
    std::vector<float> left(frames), right(frames);
    // Left is never negative and right always is, and no value occurs twice, so a swapped or
    // shifted sample cannot match by chance. The values stay below 2^24 and need at most one
    // binary place, so float holds them exactly and exact comparison works.
    for (std::size_t i = 0; i < frames; ++i) {
        left[i] = static_cast<float>(i);
        right[i] = -static_cast<float>(i) - 0.5f;
    }
    Harness h;
    h.start({left, right}, 44100, ScriptedJob::Behaviour::Answer, "Bb Minor");

    ASSERT_EQ(h.outcome.results.size(), 1u);
    ASSERT_TRUE(h.outcome.results[0].ok());
    EXPECT_EQ(h.outcome.results[0].value(), QStringLiteral("A# Minor"));
    EXPECT_TRUE(h.log->ended);
    EXPECT_EQ(h.log->overlapping, 0);

    const auto& requests = h.log->requests;
    // Initialize, three chunks, then FinalDetection.
    ASSERT_EQ(requests.size(), 5u);
    EXPECT_EQ(requests[0].kind, KeyCheckRequest::Kind::Initialize);
    EXPECT_EQ(requests[0].sampleRate, 44100);
    EXPECT_EQ(requests[0].channelCount, 2);
    // A chunk holds five seconds: 5 * 44100 frames * 2 channels = 441000 samples. The two seconds
    // left over give 88200 * 2 = 176400.
    const std::size_t expectedSizes[] = {441000, 441000, 176400};
    std::size_t frame = 0;
    for (int i = 0; i < 3; ++i) {
        const KeyCheckRequest& chunk = requests[static_cast<std::size_t>(i) + 1];
        EXPECT_EQ(chunk.kind, KeyCheckRequest::Kind::FeedAudioData);
        ASSERT_EQ(chunk.samples.size(), expectedSizes[i]);
        // `frame` runs on across the chunks, so a frame lost or repeated at a boundary makes the
        // next comparison fail.
        for (std::size_t j = 0; j < chunk.samples.size() / 2; ++j, ++frame) {
            ASSERT_EQ(chunk.samples[2 * j], left[frame]) << "chunk " << i << " frame " << j;
            ASSERT_EQ(chunk.samples[2 * j + 1], right[frame]) << "chunk " << i << " frame " << j;
        }
    }
    EXPECT_EQ(frame, frames);
    EXPECT_EQ(requests[4].kind, KeyCheckRequest::Kind::FinalDetection);

    ASSERT_EQ(h.outcome.progress.size(), 3u);
    // Progress is frames sent over frames in total: 220500 / 529200, then 441000 / 529200. The
    // last value must be exactly 1.
    EXPECT_NEAR(h.outcome.progress[0], 0.4167, 1e-4);
    EXPECT_NEAR(h.outcome.progress[1], 0.8333, 1e-4);
    EXPECT_EQ(h.outcome.progress[2], 1.0);
}

TEST(AnalyzeKeyFinder, MonoGoesAsPlainCopiesAndEmptyAudioStraightToTheEnd) {
    // Seven seconds at 8000 Hz are 56000 samples: one chunk of 40000 and one of 16000.
    std::vector<float> mono(7 * 8000);
    for (std::size_t i = 0; i < mono.size(); ++i) mono[i] = static_cast<float>(i % 97) / 97.0f;
    Harness h;
    h.start({mono}, 8000, ScriptedJob::Behaviour::Answer, "Silence");
    ASSERT_EQ(h.outcome.results.size(), 1u);
    ASSERT_TRUE(h.outcome.results[0].ok());
    // Finding no key is a success with an empty string, not a failure.
    EXPECT_EQ(h.outcome.results[0].value(), QString());
    const auto& requests = h.log->requests;
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].sampleRate, 8000);
    EXPECT_EQ(requests[0].channelCount, 1);
    EXPECT_EQ(requests[1].samples, std::vector<float>(mono.begin(), mono.begin() + 40000));
    EXPECT_EQ(requests[2].samples, std::vector<float>(mono.begin() + 40000, mono.end()));
    EXPECT_EQ(h.outcome.progress, (std::vector<double>{40000.0 / 56000, 1.0}));

    // Without samples there is no chunk and so no progress report; FinalDetection follows
    // Initialize directly.
    const std::vector<float> nothing;
    Harness empty;
    empty.start({nothing}, 44100, ScriptedJob::Behaviour::Answer, "");
    ASSERT_EQ(empty.outcome.results.size(), 1u);
    EXPECT_EQ(empty.outcome.results[0].value(), QString());
    ASSERT_EQ(empty.log->requests.size(), 2u);
    EXPECT_EQ(empty.log->requests[1].kind, KeyCheckRequest::Kind::FinalDetection);
    EXPECT_TRUE(empty.outcome.progress.empty());
}

TEST(AnalyzeKeyFinder, AJobThatNeverAnswersRunsOutOfTime) {
    const std::vector<float> mono(1000, 0.1f);
    Harness h;
    // Once finished, the run must ignore whatever the job says.
    auto lateWords = [&h](const Result<QString>&) {
        h.job->answerNow(KeyCheckAnswer{true, QByteArray("C Major")});
        h.job->answerNow(KeyCheckAnswer{false, QByteArray()});
        h.job->failNow(QStringLiteral("zu spät"));
    };
    // The 30 ms limit expires while Initialize is unanswered. lateWords then speaks from inside
    // the finishing callback, when the run must already count as finished; otherwise the final "C
    // Major" would add a second result.
    h.start({mono}, 44100, ScriptedJob::Behaviour::Silent, "C Major", succeeded(), 30ms, lateWords);
    ASSERT_EQ(h.outcome.results.size(), 1u);
    ASSERT_FALSE(h.outcome.results[0].ok());
    EXPECT_EQ(h.outcome.results[0].message(), kTooLong);
    EXPECT_TRUE(h.log->ended);
    EXPECT_EQ(h.log->requests.size(), 1u);  // "initialize", never answered
}

TEST(AnalyzeKeyFinder, FailuresGiveTheirTextOrTheStartText) {
    // At 44100 Hz this is less than five seconds, so it goes out as one chunk, and that chunk is
    // what FailAfterInitialize fails on.
    const std::vector<float> mono(100000, 0.1f);
    struct Case {
        const char* name;
        ScriptedJob::Behaviour behaviour;
        Status start;
        QString expected;
    };
    const Case cases[] = {
        {"start fails with a text", ScriptedJob::Behaviour::Answer, Error{QStringLiteral("Resource temporarily unavailable")},
         QStringLiteral("Resource temporarily unavailable")},
        {"start fails without a text", ScriptedJob::Behaviour::Answer, Error{QString()}, kCouldNotStart},
        {"job fails later without a text", ScriptedJob::Behaviour::FailAfterInitialize, succeeded(), kCouldNotStart},
    };
    for (const Case& c : cases) {
        Harness h;
        h.start({mono}, 44100, c.behaviour, "C Major", c.start);
        ASSERT_EQ(h.outcome.results.size(), 1u) << c.name;
        ASSERT_FALSE(h.outcome.results[0].ok()) << c.name;
        EXPECT_EQ(h.outcome.results[0].message(), c.expected) << c.name;
        // The run ends the job even when its start was refused.
        EXPECT_TRUE(h.log->ended) << c.name;
    }
}

TEST(AnalyzeKeyFinder, FinishesOnceWhateverFollowsTheFinalAnswer) {
    const std::vector<float> mono(100000, 0.1f);
    Harness h;
    h.start({mono}, 44100, ScriptedJob::Behaviour::AnswerFinalTwiceThenFail, "Gb Major");
    ASSERT_EQ(h.outcome.results.size(), 1u);
    // The first final answer counts; the "E Minor" sent right after it must not replace it.
    EXPECT_EQ(h.outcome.results[0].value(), QStringLiteral("F# Major"));
}

TEST(AnalyzeKeyFinder, DestroyingTheRunEndsTheJobWithoutCallingBack) {
    const std::vector<float> mono(100000, 0.1f);
    testing::ensureApplication();
    auto log = std::make_shared<JobLog>();
    int calls = 0;
    KeyFinderOptions options;
    options.makeJob = [log] { return std::make_unique<ScriptedJob>(log, ScriptedJob::Behaviour::Answer); };
    auto run = analyzeKeyFinder({mono}, 44100, {}, [&calls](Result<QString>) { ++calls; }, options);
    // Destroyed before the event loop has run again, so whatever is queued by now is still
    // undelivered. The wait below gives it the chance to arrive wrongly.
    run.reset();
    waitUntil([] { return false; }, 30);
    EXPECT_TRUE(log->ended);
    EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace korvani
