// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <functional>

namespace korvani::testing {

// The Qt application object the tests' event loops run on; created once per test process.
void ensureApplication();

// Runs the event loop until `done` holds or `timeoutMs` passes, then lets objects scheduled
// for deletion go; returns `done()`.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 120000);

}  // namespace korvani::testing
