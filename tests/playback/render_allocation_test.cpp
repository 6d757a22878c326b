// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

// The render path must not allocate: every allocation made on this thread while the engine
// renders is counted. Under AddressSanitizer the sanitizer's allocation hooks see every
// malloc, libsoxr's included; elsewhere a replaced operator new sees the C++ ones.
#include "core/audio/click_sound.h"
#include "playback/audio_engine.h"
#include "playback_fixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer's allocator interface, whose header not every toolchain installs.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, std::size_t),
                                                         void (*onFree)(const volatile void*));
#endif

namespace {

thread_local bool counting = false;
std::atomic<int> allocations{0};

void noteAllocation() {
    if (counting) allocations.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
extern "C" {
static void onMalloc(const volatile void*, std::size_t) { noteAllocation(); }
static void onFree(const volatile void*) {}
}
#else
void* operator new(std::size_t size) {
    noteAllocation();
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
#endif

namespace korvani {
namespace {

// Counts the allocations made on this thread while it lives.
class AllocationCount {
public:
    AllocationCount() {
#if defined(__SANITIZE_ADDRESS__)
        static const bool installed = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree) != 0;
        EXPECT_TRUE(installed);
#endif
        allocations = 0;
        counting = true;
    }
    ~AllocationCount() { counting = false; }
    int count() const { return allocations.load(); }
};

TEST(RenderAllocation, CounterSeesAnAllocation) {
    AllocationCount count;
    auto probe = std::make_unique<int>(1);
    EXPECT_EQ(count.count(), 1);
}

// Every kind of command and event the render thread handles, while counting.
TEST(RenderAllocation, RenderingNeverAllocates) {
    AudioEngine engine(48000);
    std::vector<float> block(2 * 256);
    int counted = 0;
    auto render = [&] {
        AllocationCount count;
        engine.render(block.data(), 256);
        counted += count.count();
    };

    // A resampled stereo loop, an equal-rate track that ends, and one that is stopped.
    ASSERT_TRUE(engine.startSource(testing::rampAudio(44100, 30000, 2), 0, 100, LoopRange{1000, 9000}));
    ASSERT_TRUE(engine.startSource(testing::rampAudio(48000, 5000, 1), 0.01, 0, std::nullopt));
    const auto stopped = engine.startSource(testing::rampAudio(48000, 100000, 2), 0, 0, std::nullopt);
    ASSERT_TRUE(stopped);
    double clickAt = 0;
    for (int blockIndex = 0; blockIndex < 400; ++blockIndex) {
        const double now = engine.currentTime();
        // Clicks every 10 ms a little ahead, several sounding at once, and the mix each time.
        while (clickAt < now + 0.12) {
            ASSERT_TRUE(engine.scheduleClick(clickAt, clickAt + kClickLength, kAccentFrequency, kAccentPeak));
            engine.cancelBusChanges(Bus::Click, now);
            engine.setBusTarget(Bus::Click, 0.6, now, 0.012);
            engine.cancelBusChanges(Bus::Music, now);
            engine.setBusTarget(Bus::Music, 0.4, now, 0.012);
            clickAt += 0.01;
        }
        if (blockIndex == 50) engine.stopSource(*stopped);
        if (blockIndex == 100) {
            // A resampled source arriving late: it catches up with the clock on its first block.
            ASSERT_TRUE(engine.startSource(testing::sineAudio(22050, 40000, 441), now - 0.02, 0, std::nullopt));
            const auto voice = engine.scheduleClick(now + 0.05, now + 0.05 + kClickLength, kBeatFrequency, kBeatPeak);
            engine.stopVoice(*voice);
        }
        render();
        engine.takeEndedSources();
    }
    EXPECT_EQ(counted, 0);
    EXPECT_EQ(engine.droppedClicks(), 0u);
}

// libsoxr sizes its buffers while it runs; the source primes it far enough that it is done
// before the render thread pulls, whatever the ratio and channel count.
TEST(RenderAllocation, ResampledSourcesNeverAllocateOnceStarted) {
    struct Case {
        int rate;
        int channels;
        bool loop;
    };
    for (const Case c : {Case{8000, 1, false}, {22050, 1, true}, {44100, 2, false}, {44100, 1, true}, {96000, 2, false}}) {
        AudioEngine engine(48000);
        std::vector<float> block(2 * 256);
        const std::optional<LoopRange> loop = c.loop ? std::optional(LoopRange{100, c.rate / 3}) : std::nullopt;
        ASSERT_TRUE(engine.startSource(testing::rampAudio(c.rate, 12 * c.rate, c.channels), 0, 0, loop));
        int counted = 0;
        for (int blockIndex = 0; blockIndex < 10 * 48000 / 256; ++blockIndex) {
            AllocationCount count;
            engine.render(block.data(), 256);
            counted += count.count();
        }
        EXPECT_EQ(counted, 0) << c.rate << " Hz, " << c.channels << " channels";
    }
}

}  // namespace
}  // namespace korvani
