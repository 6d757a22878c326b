#pragma once

#include "core/base/result.h"

#include <functional>

namespace korvani {

// Runs `work` on a thread of its own that nobody waits for while the program runs: a job
// whose answer is no longer wanted (its time limit passed) finishes in the background. At
// the end of the program, before any static data goes away, every such thread is joined.
// Fails with the platform's text when no thread can be had.
Status startJobThread(std::function<void()> work);

}  // namespace korvani
