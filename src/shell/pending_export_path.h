// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <QString>

#include <functional>
#include <utility>
#include <mutex>
#include <optional>

namespace korvani {

// The export destination the shell keeps between choose_export_path and
// write_pending_export. Every access takes its mutex for a moment only, never across a
// dialog or a file write. A holder that fails while holding it leaves the state unusable:
// later accesses fail instead of trusting a half-made change.
class PendingExportPath {
public:
    // Runs `change` on the slot under the lock. False when the lock cannot be taken (a
    // previous holder failed), or when `change` itself fails, which also spoils the state.
    bool update(const std::function<void(std::optional<QString>& path)>& change);

    bool store(std::optional<QString> path);               // false: lock not available
    std::optional<std::optional<QString>> take();          // none: lock not available
    std::optional<std::optional<QString>> peek();          // none: lock not available

private:
    std::mutex mutex_;
    std::optional<QString> path_;
    bool poisoned_ = false;
};

}  // namespace korvani
