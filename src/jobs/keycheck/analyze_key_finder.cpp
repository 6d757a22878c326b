// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "jobs/keycheck/analyze_key_finder.h"

#include "core/base/rounding.h"
#include "core/analysis/key_names.h"
#include "jobs/keycheck/key_check_thread_job.h"
#include "jobs/keycheck/keycheck_texts.h"

#include <QMetaObject>

#include <algorithm>

namespace korvani {
namespace {

// Drives one key cross-check by handing audio to a job piece by piece and turning its final answer
// into a key name. start() sends the initialize request; after that a provisional answer triggers
// the next one, a chunk while frames remain and then the request for the final key. The final
// answer, a failure, a failed start and the time limit all meet in finish(), which lets only the
// first of them through. Failure messages that arrive empty are replaced by the general
// could-not-start text.
QString orCouldNotStart(const QString& message) { return message.isEmpty() ? texts::keyCheckNotStarted() : message; }

}  // namespace

// An empty key is a successful result, not an error: a silent track finishes the run with an empty
// string.
QString keyFromAnswer(const std::optional<QByteArray>& data) {
    if (!data) return {};
    const QString text = QString::fromLatin1(*data);
    if (text.isEmpty() || text == QLatin1String("Unknown") || text == QLatin1String("Silence")) return {};
    return normalizeKey(text);
}

KeyFinderRun::KeyFinderRun(std::vector<ChannelView> channels, int rate, ProgressCallback onProgress,
                           FinishedCallback onFinished, KeyFinderOptions options)
    : channels_(std::move(channels)),
      rate_(rate),
      onProgress_(std::move(onProgress)),
      onFinished_(std::move(onFinished)),
      options_(std::move(options)) {
    // Never read past the shortest channel.
    if (!channels_.empty()) {
        // Channels of 1000 and 998 samples give 998 frames; without channels the count stays 0 and
        // no chunk is sent.
        frames_ = static_cast<std::int64_t>(channels_.front().size());
        for (const ChannelView& channel : channels_) frames_ = std::min(frames_, static_cast<std::int64_t>(channel.size()));
    }
    // At 44100 Hz a chunk is 220500 frames. The minimum of 1 makes offset_ advance with every
    // chunk, even at a rate of 0.
    chunkFrames_ = std::max<std::int64_t>(1, roundHalfUpToInt(static_cast<double>(rate_) * 5));
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] { finish(Error{texts::keyCheckTooSlow()}); });
}

KeyFinderRun::~KeyFinderRun() {
    if (job_) job_->end();
}

void KeyFinderRun::start() {
    // finish() gives job_ up, so finished_ is needed as well to keep a completed run from starting
    // again.
    if (job_ || finished_) return;
    job_ = options_.makeJob ? options_.makeJob() : std::make_unique<KeyCheckThreadJob>();
    connect(job_.get(), &KeyCheckJob::answered, this, &KeyFinderRun::onAnswered);
    connect(job_.get(), &KeyCheckJob::failed, this, &KeyFinderRun::onFailed);
    timer_.start(options_.timeLimit);
    if (Status started = job_->start(); !started) {
        // Reported from the event loop, so the caller never hears back before start returns.
        QMetaObject::invokeMethod(
            this, [this, message = started.message()] { finish(Error{orCouldNotStart(message)}); }, Qt::QueuedConnection);
        return;
    }
    send(KeyCheckRequest::initialize(rate_, static_cast<int>(channels_.size())));
}

void KeyFinderRun::send(KeyCheckRequest request) {
    // Set before the job gets the request, so that an answer delivered from within send() would
    // still count.
    awaiting_ = true;
    job_->send(std::move(request));
}

void KeyFinderRun::onAnswered(const KeyCheckAnswer& answer) {
    // Only the answer to the one outstanding request counts.
    if (finished_ || !awaiting_) return;
    awaiting_ = false;
    if (answer.finalResponse) {
        finish(keyFromAnswer(answer.data));
        return;
    }
    if (finalRequested_) return;
    sendNextPiece();
}

void KeyFinderRun::onFailed(const QString& message) {
    if (finished_) return;
    finish(Error{orCouldNotStart(message)});
}

void KeyFinderRun::sendNextPiece() {
    // With 500000 frames at 44100 Hz the chunks hold 220500, 220500 and 59000 frames, and the
    // answer to the third leads here. An empty track comes here at once, so the progress division
    // below never sees zero frames.
    if (offset_ >= frames_) {
        finalRequested_ = true;
        send(KeyCheckRequest::finalDetection());
        return;
    }
    const std::int64_t count = std::min(chunkFrames_, frames_ - offset_);
    const std::size_t channelCount = channels_.size();
    const auto first = static_cast<std::size_t>(offset_);
    const auto n = static_cast<std::size_t>(count);
    // Chunks after the first reuse the storage the job is done with. All but the last have
    // the same size, so the resize neither moves nor zero-fills anything.
    std::vector<float> chunk = job_->takeSpentChunk();
    chunk.resize(n * channelCount);
    if (channelCount == 1) {
        std::copy_n(channels_[0].begin() + static_cast<std::ptrdiff_t>(first), n, chunk.begin());
    } else if (channelCount == 2) {
        // Both channels in one pass, which the compiler turns into packed interleaving.
        const float* left = channels_[0].data() + first;
        const float* right = channels_[1].data() + first;
        float* out = chunk.data();
        for (std::size_t i = 0; i < n; ++i) {
            out[2 * i] = left[i];
            out[2 * i + 1] = right[i];
        }
    } else {
        // Sample i of channel c lands at i * channelCount + c: with three channels, frame 4 of
        // channel 2 goes to index 14.
        for (std::size_t c = 0; c < channelCount; ++c) {
            const float* source = channels_[c].data() + first;
            for (std::size_t i = 0; i < n; ++i) chunk[i * channelCount + c] = source[i];
        }
    }
    // Advanced before sending, because the answer to this chunk reads offset_ to find the next
    // one. Progress therefore reaches 1.0 when the last chunk is handed over, before the key is
    // known.
    offset_ += count;
    if (onProgress_) onProgress_(static_cast<double>(offset_) / static_cast<double>(frames_));
    send(KeyCheckRequest::feedAudioData(std::move(chunk)));
}

void KeyFinderRun::finish(Result<QString> result) {
    if (finished_) return;
    // Set before anything else, so whatever arrives later, such as a time limit after an answer,
    // is turned away.
    finished_ = true;
    timer_.stop();
    if (job_) {
        job_->end();
        // The job may be in the middle of emitting the signal that brought us here.
        job_.release()->deleteLater();
    }
    if (onFinished_) onFinished_(std::move(result));
}

std::unique_ptr<KeyFinderRun> analyzeKeyFinder(std::vector<ChannelView> channels, int rate,
                                               KeyFinderRun::ProgressCallback onProgress,
                                               KeyFinderRun::FinishedCallback onFinished, KeyFinderOptions options) {
    auto run = std::make_unique<KeyFinderRun>(std::move(channels), rate, std::move(onProgress), std::move(onFinished),
                                              std::move(options));
    run->start();
    return run;
}

}  // namespace korvani
