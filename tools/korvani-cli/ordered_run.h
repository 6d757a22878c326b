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

// How many files run at once: `requested`, or as many as the process has usable cores, and
// never more than there are files to run; and how many threads each file's analysis
// sections get: the cores are shared, so each file gets what the files at once leave over,
// while a single file at a time keeps every core (0), as in the window.
struct Parallelism {
    int files = 1;
    int sectionThreads = 0;
    static Parallelism of(int requested, qsizetype filesToRun);
};

// Runs one task per input, at most `jobs` at once, on this thread's event loop (the tasks
// do their work on job threads), and writes the results strictly in input order, each as
// soon as it and everything before it are done. Tasks start in input order, so after an
// interruption the written results are always a prefix of the inputs.
class OrderedRun {
public:
    // What a finished task leaves to be written when its turn comes.
    using Write = std::function<Status()>;
    using Finish = std::function<void(Write write)>;
    // Starts the task of `index`; it calls `finish` once, later, from the event loop.
    using Start = std::function<std::unique_ptr<QObject>(qsizetype index, Finish finish)>;

    // `skip` marks inputs that need no task (done in an earlier run).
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
