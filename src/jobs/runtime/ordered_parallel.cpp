#include "jobs/runtime/ordered_parallel.h"

#include <algorithm>
#include <semaphore>
#include <system_error>
#include <thread>
#include <vector>

namespace korvani {

void runOrderedParallel(std::size_t count, int threads, const std::function<void(std::size_t)>& announce,
                        const std::function<void(std::size_t)>& work) {
    const int limit = std::min<int>(std::max(1, threads), static_cast<int>(std::max<std::size_t>(count, 1)));
    if (limit <= 1) {
        for (std::size_t i = 0; i < count; ++i) {
            if (announce) announce(i);
            work(i);
        }
        return;
    }
    // A piece starts (and is announced) as soon as a slot is free, in index order.
    std::counting_semaphore<> free(limit);
    std::vector<std::jthread> workers;
    workers.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        free.acquire();
        if (announce) announce(i);
        auto piece = [&free, &work, i] {
            work(i);
            free.release();
        };
        try {
            workers.emplace_back(piece);
        } catch (const std::system_error&) {
            piece();  // no thread to be had: run it here, the outcome is the same
        }
    }
    // The jthreads join as `workers` goes out of scope.
}

}  // namespace korvani
