// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "jobs/keycheck/analyze_key_finder.h"
#include "jobs/keycheck/key_check_thread_job.h"
#include "cadence.h"
#include "event_loop.h"

#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace korvani {
namespace {

using testing::waitUntil;

// Records what reaches the detector, from the job's thread.
struct DetectorLog {
    // Guards the fields below: the detector and its factory write them while the test reads them
    // from its own thread, so both sides take the lock.
    std::mutex mutex;
    // Sample rate, then channel count, as the factory received them; empty until a detector has
    // been asked for.
    std::vector<double> format;
    // Kept only to compare addresses. The storage may since have been reused or freed, so these
    // must not be dereferenced.
    std::vector<const float*> chunkData;
    // Counts floats over all channels, not frames: one second of stereo at 48000 Hz is 96000.
    std::vector<std::size_t> chunkSizes;
    std::thread::id thread;
};

// Gives one fixed key for the interim question and another for the final one, so a test can tell
// from an answer which call produced it. Both are flat keys, which also shows that the job passes
// the text on without respelling it.
class RecordingDetector : public KeyCheckDetector {
public:
    explicit RecordingDetector(std::shared_ptr<DetectorLog> log) : log_(std::move(log)) {}
    void feed(std::span<const float> interleaved) override {
        std::lock_guard lock(log_->mutex);
        log_->chunkData.push_back(interleaved.data());
        log_->chunkSizes.push_back(interleaved.size());
        log_->thread = std::this_thread::get_id();
    }
    QByteArray currentKey() const override { return "Eb Major"; }
    QByteArray finalKey() override { return "Ab Minor"; }

private:
    // Shared with the test, so the log can still be read after the job has destroyed its detector.
    std::shared_ptr<DetectorLog> log_;
};

// The returned factory holds its own reference to the log and notes the format under the lock
// before it builds the detector.
KeyCheckDetectorFactory recordingFactory(std::shared_ptr<DetectorLog> log) {
    return [log](double rate, int channels) -> std::unique_ptr<KeyCheckDetector> {
        std::lock_guard lock(log->mutex);
        log->format = {rate, static_cast<double>(channels)};
        return std::make_unique<RecordingDetector>(log);
    };
}

struct Answers {
    std::vector<KeyCheckAnswer> answers;
    std::vector<QString> failures;
};

// Connections without a context object run the lambda directly on the emitting thread. The vectors
// have no lock, so the job has to emit on the test's thread.
void listen(KeyCheckJob& job, Answers& into) {
    QObject::connect(&job, &KeyCheckJob::answered, [&into](const KeyCheckAnswer& a) { into.answers.push_back(a); });
    QObject::connect(&job, &KeyCheckJob::failed, [&into](const QString& m) { into.failures.push_back(m); });
}

TEST(KeyCheckThreadJob, ServesTheProtocolOnItsThreadAndMovesChunksIn) {
    testing::ensureApplication();
    auto log = std::make_shared<DetectorLog>();
    KeyCheckThreadJob job(recordingFactory(log));
    Answers got;
    listen(job, got);
    ASSERT_TRUE(job.start().ok());

    job.send(KeyCheckRequest::initialize(48000, 2));
    std::vector<float> chunk(48000 * 2, 0.25f);
    // Taken before the move: moving a vector hands over its buffer, so the detector sees this same
    // address unless something copies the samples.
    const float* sent = chunk.data();
    job.send(KeyCheckRequest::feedAudioData(std::move(chunk)));
    job.send(KeyCheckRequest::finalDetection());
    ASSERT_TRUE(waitUntil([&] { return got.answers.size() == 3; }));

    // One answer per request, in the order sent: initialize is acknowledged without data, the
    // chunk brings the interim key, and only the last is marked final.
    EXPECT_FALSE(got.answers[0].finalResponse);
    EXPECT_FALSE(got.answers[0].data.has_value());
    EXPECT_FALSE(got.answers[1].finalResponse);
    EXPECT_EQ(got.answers[1].data, QByteArray("Eb Major"));
    EXPECT_TRUE(got.answers[2].finalResponse);
    EXPECT_EQ(got.answers[2].data, QByteArray("Ab Minor"));
    EXPECT_TRUE(got.failures.empty());

    std::lock_guard lock(log->mutex);
    EXPECT_EQ(log->format, (std::vector<double>{48000, 2}));
    ASSERT_EQ(log->chunkData.size(), 1u);
    EXPECT_EQ(log->chunkData[0], sent) << "the chunk was copied on its way";
    EXPECT_EQ(log->chunkSizes[0], 96000u);
    // The detector must not run on the thread that sends the requests.
    EXPECT_NE(log->thread, std::this_thread::get_id());
    // The spent chunk's storage comes back once, for the next chunk.
    EXPECT_EQ(job.takeSpentChunk().data(), sent);
    EXPECT_TRUE(job.takeSpentChunk().empty());
}

// A long track goes over as hundreds of chunks: all of them are written into the storage
// of the first, interleaved as before.
TEST(KeyCheckThreadJob, RunWritesEveryChunkIntoTheFirstOnesStorage) {
    testing::ensureApplication();
    auto log = std::make_shared<DetectorLog>();
    const int rate = 8000;
    // Sixteen seconds do not divide evenly into five-second chunks, so the last chunk is a short
    // one.
    std::vector<std::vector<float>> planes(2, std::vector<float>(static_cast<std::size_t>(rate) * 16));
    // Rising values on the left and their negatives on the right make a lost, repeated or swapped
    // sample visible. The largest, 127999, is well below 2^24, so float holds each value exactly.
    for (std::size_t i = 0; i < planes[0].size(); ++i) {
        planes[0][i] = static_cast<float>(i);
        planes[1][i] = -static_cast<float>(i);
    }
    std::vector<float> received;
    // Copies the samples during feed, because the next chunk overwrites the same storage and the
    // recorded addresses alone could not show what was in it.
    struct Copying : RecordingDetector {
        Copying(std::shared_ptr<DetectorLog> log, std::vector<float>& into) : RecordingDetector(std::move(log)), into_(into) {}
        void feed(std::span<const float> interleaved) override {
            // The base class releases the log's lock before the copy below, so that lock does not
            // cover received; the test reads it only once the outcome is there.
            RecordingDetector::feed(interleaved);
            into_.insert(into_.end(), interleaved.begin(), interleaved.end());
        }
        std::vector<float>& into_;
    };
    KeyFinderOptions options;
    options.makeJob = [&] {
        return std::make_unique<KeyCheckThreadJob>(
            [&](double, int) -> std::unique_ptr<KeyCheckDetector> { return std::make_unique<Copying>(log, received); });
    };
    std::optional<Result<QString>> outcome;
    auto run = analyzeKeyFinder(std::vector<ChannelView>(planes.begin(), planes.end()), rate, {},
                                [&](Result<QString> r) { outcome = std::move(r); }, options);
    ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }));
    ASSERT_TRUE(outcome->ok());

    std::lock_guard lock(log->mutex);
    // Five seconds are 5 * 8000 * 2 = 80000 floats and the last second is 16000, together the
    // 256000 expected in received.
    ASSERT_EQ(log->chunkSizes, (std::vector<std::size_t>{80000, 80000, 80000, 16000}));  // 5 + 5 + 5 + 1 s
    for (const float* data : log->chunkData) EXPECT_EQ(data, log->chunkData[0]);
    ASSERT_EQ(received.size(), planes[0].size() * 2);
    for (std::size_t i = 0; i < planes[0].size(); ++i) {
        // Interleaving puts frame i at 2 * i for the left channel and 2 * i + 1 for the right.
        ASSERT_EQ(received[2 * i], planes[0][i]) << i;
        ASSERT_EQ(received[2 * i + 1], planes[1][i]) << i;
    }
}

TEST(KeyCheckThreadJob, RefusesWhatItCannotServe) {
    testing::ensureApplication();
    auto log = std::make_shared<DetectorLog>();
    struct Case {
        const char* name;
        KeyCheckDetectorFactory factory;
        std::vector<KeyCheckRequest> requests;
        // Answers that must arrive before the failure; only the second initialize has one, for the
        // initialize that succeeded before it.
        std::size_t answersBeforeFailure;
    };
    std::vector<Case> cases;
    cases.push_back({"chunk before initialize", recordingFactory(log), {}, 0});
    // Requests are pushed after the case is made, since a braced list would copy them instead of
    // moving them in.
    cases.back().requests.push_back(KeyCheckRequest::feedAudioData({1.0f, 2.0f}));
    // A factory refuses a format by returning a null detector, which the job must turn into a
    // failure.
    cases.push_back({"format the detector refuses", [](double, int) { return std::unique_ptr<KeyCheckDetector>(); }, {}, 0});
    cases.back().requests.push_back(KeyCheckRequest::initialize(44100, 0));
    cases.push_back({"second initialize", recordingFactory(log), {}, 1});
    cases.back().requests.push_back(KeyCheckRequest::initialize(44100, 1));
    cases.back().requests.push_back(KeyCheckRequest::initialize(44100, 1));
    cases.push_back({"final key before initialize", recordingFactory(log), {}, 0});
    cases.back().requests.push_back(KeyCheckRequest::finalDetection());

    for (Case& c : cases) {
        KeyCheckThreadJob job(c.factory);
        Answers got;
        listen(job, got);
        ASSERT_TRUE(job.start().ok());
        for (KeyCheckRequest& request : c.requests) job.send(std::move(request));
        ASSERT_TRUE(waitUntil([&] { return !got.failures.empty(); })) << c.name;
        // Exactly one failure, with an empty message, whatever the reason for the refusal.
        EXPECT_EQ(got.failures, std::vector<QString>{QString()}) << c.name;
        EXPECT_EQ(got.answers.size(), c.answersBeforeFailure) << c.name;
    }
}

TEST(KeyCheckThreadJob, EndedJobSaysNothingMore) {
    testing::ensureApplication();
    auto log = std::make_shared<DetectorLog>();
    KeyCheckThreadJob job(recordingFactory(log));
    Answers got;
    listen(job, got);
    ASSERT_TRUE(job.start().ok());
    job.send(KeyCheckRequest::initialize(44100, 1));
    job.send(KeyCheckRequest::finalDetection());
    // Give the thread time to answer both, then end before the answers are delivered.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Answers already produced but not yet delivered must be dropped here.
    job.end();
    // The predicate never holds, so this waits out its whole limit and gives a late answer the
    // chance to show up.
    waitUntil([] { return false; }, 30);
    EXPECT_TRUE(got.answers.empty());
    EXPECT_TRUE(got.failures.empty());
}

// The whole path with the real job and detector.
TEST(KeyCheckThreadJob, CrossCheckGivesSharpKeysAndNothingForSilence) {
    testing::ensureApplication();
    struct Case {
        const char* name;
        std::vector<std::vector<float>> planes;
        int rate;
        QString expected;
    };
    // The keys are named with flats in the labels but expected as sharps, so Bb becomes A# and Db
    // becomes C#. Silence is a success with an empty string, not an error.
    const Case cases[] = {
        {"Bb minor cadence, stereo", test::cadence(10, true, 44100, 2), 44100, QStringLiteral("A# Minor")},
        {"Db major cadence, mono", test::cadence(1, false, 48000, 1), 48000, QStringLiteral("C# Major")},
        {"digital silence", std::vector<std::vector<float>>(2, std::vector<float>(44100 * 6, 0.0f)), 44100, QString()},
    };
    for (const Case& c : cases) {
        std::vector<ChannelView> views(c.planes.begin(), c.planes.end());
        std::optional<Result<QString>> outcome;
        std::vector<double> progress;
        auto run = analyzeKeyFinder(views, c.rate, [&](double f) { progress.push_back(f); },
                                    [&](Result<QString> r) { outcome = std::move(r); });
        ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); })) << c.name;
        ASSERT_TRUE(outcome->ok()) << c.name << ": " << outcome->message().toStdString();
        EXPECT_EQ(outcome->value(), c.expected) << c.name;
        ASSERT_EQ(progress.size(), 2u) << c.name;  // six seconds: five, then one
        EXPECT_EQ(progress.back(), 1.0) << c.name;
    }
}

}  // namespace
}  // namespace korvani
