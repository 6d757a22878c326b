#pragma once

#include <cstddef>
#include <functional>

namespace korvani {

// Runs `count` independent pieces of work, at most `threads` at a time. Each piece is
// announced on the calling thread just before it starts, in index order, so progress reports
// stay in order and on that thread; each piece writes only its own result, so the outcome is
// that of a plain loop. Where the system gives no thread, the piece runs on the calling
// thread. Returns when every piece has finished.
void runOrderedParallel(std::size_t count, int threads, const std::function<void(std::size_t)>& announce,
                        const std::function<void(std::size_t)>& work);

}  // namespace korvani
