#include "dsp/spectral/frame_cutter.h"
#include "dsp/spectral/spectrum.h"
#include "dsp/spectral/windowing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <numeric>
#include <thread>

namespace korvani::dsp {
namespace {

TEST(FrameCutter, CentresTheFirstFrameOnSampleZeroAndStopsOnceACentreReachesTheEnd) {
    std::vector<float> signal(10);
    std::iota(signal.begin(), signal.end(), 1.0f);
    FrameCutter cutter(signal, {.frameSize = 4, .hopSize = 2});
    std::vector<float> frame;
    std::vector<long long> starts;
    ASSERT_TRUE(cutter.next(frame));
    EXPECT_EQ(frame, (std::vector<float>{0, 0, 1, 2}));
    starts.push_back(cutter.lastFrameStart());
    while (cutter.next(frame)) starts.push_back(cutter.lastFrameStart());
    // Starts -2, 0, 2, 4, 6, 8: the frame at 8 is padded and its centre (10) reaches the end.
    EXPECT_EQ(starts, (std::vector<long long>{-2, 0, 2, 4, 6, 8}));
    EXPECT_EQ(frame, (std::vector<float>{9, 10, 0, 0}));
    EXPECT_EQ(frameCount(10, {.frameSize = 4, .hopSize = 2}), 6);
    EXPECT_EQ(frameCount(0, {.frameSize = 4, .hopSize = 2}), 0);
}

TEST(FrameCutter, StartFromZeroEndsWithTheFirstFrameReachingTheEnd) {
    EXPECT_EQ(frameCount(10, {.frameSize = 4, .hopSize = 4, .startFromZero = true}), 3);
    EXPECT_EQ(frameCount(8, {.frameSize = 4, .hopSize = 4, .startFromZero = true}), 2);
}

TEST(Windowing, NormalisedWindowsHaveAreaTwoAndZeroPhaseRotates) {
    for (WindowType type : {WindowType::Hann, WindowType::BlackmanHarris62}) {
        Windowing windowing({.size = 4096, .type = type});
        const auto& w = windowing.window();
        EXPECT_NEAR(std::accumulate(w.begin(), w.end(), 0.0), 2.0, 1e-4);
        EXPECT_FLOAT_EQ(w[10], w[4096 - 11]);  // symmetric
    }
    Windowing square({.size = 4, .type = WindowType::Square, .zeroPhase = true, .normalized = false});
    std::vector<float> out;
    square.apply(std::vector<float>{1, 2, 3, 4}, out);
    EXPECT_EQ(out, (std::vector<float>{3, 4, 1, 2}));
}

TEST(Spectrum, SineLandsInItsBinFromSeveralThreads) {
    const int size = 1024;
    std::vector<float> frame(size);
    for (int n = 0; n < size; ++n) frame[n] = static_cast<float>(std::sin(2 * std::numbers::pi * 32 * n / size));
    auto run = [&] {
        Spectrum spectrum(size);
        std::vector<float> magnitudes;
        for (int i = 0; i < 50; ++i) spectrum.compute(frame, magnitudes);
        return magnitudes;
    };
    std::vector<float> other;
    std::thread worker([&] { other = run(); });
    const auto magnitudes = run();
    worker.join();
    ASSERT_EQ(magnitudes.size(), size / 2 + 1u);
    EXPECT_NEAR(magnitudes[32], size / 2.0, 1e-2);
    EXPECT_LT(magnitudes[40], 1e-3);
    EXPECT_EQ(magnitudes, other);
}

}  // namespace
}  // namespace korvani::dsp
