// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "shell/pending_export_path.h"

namespace korvani {

// Storing, taking and peeking each pass a small callback to one locked update. The mutex is not
// recursive, so a callback must not call back into the same object.
bool PendingExportPath::update(const std::function<void(std::optional<QString>& path)>& change) {
    std::lock_guard lock(mutex_);
    if (poisoned_) return false;
    try {
        change(path_);
    } catch (...) {
        poisoned_ = true;
        return false;
    }
    return true;
}

bool PendingExportPath::store(std::optional<QString> path) {
    return update([&](std::optional<QString>& slot) { slot = std::move(path); });
}

std::optional<std::optional<QString>> PendingExportPath::take() {
    std::optional<QString> taken;
    if (!update([&](std::optional<QString>& slot) { taken = std::exchange(slot, std::nullopt); })) return std::nullopt;
    // An empty slot still comes back inside an engaged outer optional: after one stored path, a
    // second take succeeds but holds no path.
    return taken;
}

std::optional<std::optional<QString>> PendingExportPath::peek() {
    std::optional<QString> seen;
    if (!update([&](std::optional<QString>& slot) { seen = slot; })) return std::nullopt;
    return seen;
}

}  // namespace korvani
