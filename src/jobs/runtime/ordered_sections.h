// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <cstddef>
#include <functional>
#include <stop_token>

namespace korvani {

// The threads a stage spreads its sections over: the cores the process may use
// (usableCores), at most one per section. `requested` above 0 overrides them (tests and
// benchmarks compare counts; korvani-cli shares the cores among the files it analyses).
int sectionThreads(std::size_t sections, int requested = 0);

// Runs `count` independent sections, at most `threads` at a time. Each section is announced
// on the calling thread just before it starts, in index order, so progress reports stay in
// order and on that thread; each section writes only its own result, so the outcome is that
// of a plain loop. Where the system gives no thread, the section runs on the calling thread.
// Once `stop` is raised no further section starts. Returns when every started section has
// finished: true when all of them ran.
bool runOrderedSections(std::size_t count, int threads, const std::function<void(std::size_t)>& announce,
                        const std::function<void(std::size_t)>& work, std::stop_token stop = {});

}  // namespace korvani
