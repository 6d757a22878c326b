// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "jobs/export/export_body.h"
#include "jobs/export/export_job.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace korvani::testing {

// Holds the export job until the test lets it go, so what happens while an export runs
// can be looked at; counts how often it ran and keeps the last request.
struct ExportGate {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    std::atomic<int> runs{0};
    ExportRequest seen;

    ExportJobOptions options() {
        ExportJobOptions o;
        o.body = [this](const ExportRequest& request, const QDateTime& time) {
            ++runs;
            std::unique_lock lock(mutex);
            seen = request;
            opened.wait(lock, [this] { return open; });
            return runExport(request, time);
        };
        return o;
    }
    void release() {
        std::lock_guard lock(mutex);
        open = true;
        opened.notify_all();
    }
};

}  // namespace korvani::testing
