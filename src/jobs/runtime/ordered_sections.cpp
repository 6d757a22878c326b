// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "jobs/runtime/ordered_sections.h"
#include "jobs/runtime/usable_cores.h"

#include <algorithm>
#include <semaphore>
#include <system_error>
#include <thread>
#include <vector>

namespace korvani {

int sectionThreads(std::size_t sections, int requested) {
    const int wanted = requested > 0 ? requested : usableCores();
    return std::clamp(static_cast<int>(std::min<std::size_t>(sections, 1024)), 1, wanted);
}

bool runOrderedSections(std::size_t count, int threads, const std::function<void(std::size_t)>& announce,
                        const std::function<void(std::size_t)>& work, std::stop_token stop) {
    const int limit = std::min<int>(std::max(1, threads), static_cast<int>(std::max<std::size_t>(count, 1)));
    if (limit <= 1) {
        for (std::size_t i = 0; i < count; ++i) {
            if (stop.stop_requested()) return false;
            if (announce) announce(i);
            work(i);
        }
        return true;
    }
    // A section starts (and is announced) as soon as a slot is free, in index order.
    std::counting_semaphore<> free(limit);
    std::vector<std::jthread> workers;
    workers.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        free.acquire();
        if (stop.stop_requested()) return false;  // the jthreads join as `workers` goes
        if (announce) announce(i);
        auto section = [&free, &work, i] {
            work(i);
            free.release();
        };
        try {
            workers.emplace_back(section);
        } catch (const std::system_error&) {
            section();  // no thread to be had: run it here, the outcome is the same
        }
    }
    return true;
}

}  // namespace korvani
