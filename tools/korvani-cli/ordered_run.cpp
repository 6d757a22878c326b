// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "ordered_run.h"

#include "jobs/runtime/usable_cores.h"

#include <QEventLoop>

#include <algorithm>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace korvani::cli {
namespace {

int countTrue(const std::vector<bool>& marks) { return static_cast<int>(std::count(marks.begin(), marks.end(), true)); }

}  // namespace

OrderedRun::OrderedRun(std::vector<bool> skip, int jobs, Start start)
    : skip_(std::move(skip)), count_(static_cast<qsizetype>(skip_.size())), cores_(usableCores()),
      toStart_(count_ - countTrue(skip_)),
      jobs_(static_cast<int>(std::clamp<qsizetype>(toStart_, 1, jobs > 0 ? jobs : cores_))),
      // Results that wait for a slow earlier task are held in memory; so that a long run
      // cannot pile them up, no task starts more than this far ahead of the first unwritten.
      window_(4 * jobs_ + 4), start_(std::move(start)), done_(countTrue(skip_)),
      progress_(static_cast<int>(count_), done_) {
#if defined(__GLIBC__)
    // One allocator pool per core rather than the default eight: the pools are where freed
    // memory waits, and with a file's threads landing on ever other pools a long run grew.
    mallopt(M_ARENA_MAX, std::max(jobs_, cores_));
    // Audio buffers from the system and back to it when freed. By default the allocator
    // raises this threshold whenever such a buffer is freed, and the next files' buffers,
    // of all sizes, then fragment the pools: the peak crept up with the number of files.
    // It costs a few per cent of system time in page faults.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
}

int OrderedRun::run(InterruptWatch& interrupts, const char* command, QTextStream& err, const std::function<int()>& complete) {
    QEventLoop loop;
    loop_ = &loop;
    const QMetaObject::Connection stopOnSignal =
        QObject::connect(&interrupts, &InterruptWatch::interrupted, &loop, [this] { stop(); });
    writeReady();
    pump();
    if (!settled()) loop.exec();
    QObject::disconnect(stopOnSignal);
    loop_ = nullptr;
    progress_.finish();
    if (!writeError_.isEmpty()) {
        err << "korvani-cli " << command << ": " << writeError_ << "\n";
        return 1;
    }
    if (stopped_ || written_ != count_) return 128 + interrupts.signalNumber();
    return complete();
}

bool OrderedRun::settled() const { return running_.empty() && (stopped_ || written_ == count_); }

void OrderedRun::stop() {
    stopped_ = true;
    if (loop_ != nullptr && settled()) loop_->quit();
}

void OrderedRun::pump() {
    while (!stopped_ && running_.size() < static_cast<std::size_t>(jobs_) && next_ < count_) {
        if (skip_[static_cast<std::size_t>(next_)]) {
            ++next_;
            continue;
        }
        if (next_ - written_ >= window_) break;
        const qsizetype index = next_++;
        const auto atOnce = static_cast<int>(std::min<qsizetype>(jobs_, static_cast<qsizetype>(running_.size()) + toStart_--));
        const int sectionThreads = atOnce == 1 ? 0 : std::max(1, cores_ / atOnce);
        running_.emplace(index, start_(index, sectionThreads, [this, index](Write write) { finished(index, std::move(write)); }));
    }
}

void OrderedRun::finished(qsizetype index, Write write) {
    // The task is still inside its own signal: let it go once that has returned, and hand
    // what it freed back to the system. The allocator keeps freed memory in one pool per
    // thread that used it, and every file starts threads of its own: without the trim a run
    // of many files grows towards the pools' limit instead of staying at its files at once.
    auto task = std::shared_ptr<QObject>(std::move(running_[index]));
    running_.erase(index);
    QMetaObject::invokeMethod(
        loop_, [task = std::move(task)]() mutable {
            task.reset();
#if defined(__GLIBC__)
            malloc_trim(0);
#endif
        },
        Qt::QueuedConnection);
    ready_.emplace(index, std::move(write));
    ++done_;
    writeReady();
    progress_.setDone(done_);
    pump();
    if (loop_ != nullptr && settled()) loop_->quit();
}

void OrderedRun::writeReady() {
    while (written_ < count_ && writeError_.isEmpty()) {
        if (!skip_[static_cast<std::size_t>(written_)]) {
            const auto result = ready_.find(written_);
            if (result == ready_.end()) return;
            progress_.clear();
            if (const Status status = result->second(); !status) {
                writeError_ = status.message();
                stopped_ = true;
            }
            ready_.erase(result);
        }
        ++written_;
    }
}

}  // namespace korvani::cli
