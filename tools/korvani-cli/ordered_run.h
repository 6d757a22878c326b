// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "interrupt_watch.h"
#include "progress_bar.h"

#include "core/base/result.h"

#include <QObject>
#include <QString>
#include <QTextStream>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QEventLoop;

namespace korvani::cli {

// Runs one task per input, at most `jobs` at once, on this thread's event loop (the tasks
// do their work on job threads), and writes the results strictly in input order, each as
// soon as it and everything before it are done. Tasks start in input order, so after an
// interruption the written results are always a prefix of the inputs.
class OrderedRun {
public:
    // What a finished task leaves to be written when its turn comes.
    using Write = std::function<Status()>;
    using Finish = std::function<void(Write write)>;
    // Starts the task of `index`, whose analysis may spread its sections over
    // `sectionThreads` (0: every usable core); the task calls `finish` once, later, from the
    // event loop.
    using Start = std::function<std::unique_ptr<QObject>(qsizetype index, int sectionThreads, Finish finish)>;

    // `skip` marks inputs that need no task (done in an earlier run). `jobs` tasks run at
    // once (0: one per usable core), never more than there are tasks. The cores are shared:
    // each task's sections get what the tasks running with it leave over, so one file on its
    // own, and the last files of a run, keep more (a single one every core, as the window).
    OrderedRun(std::vector<bool> skip, int jobs, Start start);

    // Runs to the end and gives the exit status: 1 (with the message on `err`) when a
    // result could not be written, 128 + the signal after an interruption, else `complete`.
    int run(InterruptWatch& interrupts, const char* command, QTextStream& err, const std::function<int()>& complete);

private:
    bool settled() const;
    void stop();
    void pump();
    void finished(qsizetype index, Write write);
    void writeReady();

    const std::vector<bool> skip_;
    const qsizetype count_;
    int cores_;
    qsizetype toStart_;  // tasks not started yet
    int jobs_;
    int window_;
    Start start_;
    int done_;
    ProgressBar progress_;
    qsizetype next_ = 0;
    qsizetype written_ = 0;
    bool stopped_ = false;
    QString writeError_;
    std::map<qsizetype, std::unique_ptr<QObject>> running_;
    std::map<qsizetype, Write> ready_;
    QEventLoop* loop_ = nullptr;
};

}  // namespace korvani::cli
