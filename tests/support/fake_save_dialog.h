// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "shell/save_dialog.h"

#include <QThread>

#include <atomic>
#include <deque>
#include <mutex>
#include <vector>

namespace korvani::testing {

// Answers the save dialog from a script: each ask takes the next answer (a file URL, or
// none for cancel) and records the options it was shown and the thread it was asked on.
class FakeSaveDialog : public SaveDialog {
public:
    std::optional<QUrl> ask(const SaveDialogOptions& options) override {
        std::lock_guard lock(mutex);
        shown.push_back(options);
        threads.push_back(QThread::currentThread());
        if (answers.empty()) return std::nullopt;
        std::optional<QUrl> next = answers.front();
        answers.pop_front();
        return next;
    }
    void choose(const QString& path) { answers.push_back(QUrl::fromLocalFile(path)); }
    void cancel() { answers.push_back(std::nullopt); }

    std::mutex mutex;
    std::deque<std::optional<QUrl>> answers;
    std::vector<SaveDialogOptions> shown;
    std::vector<QThread*> threads;
};

}  // namespace korvani::testing
