// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later
#include "dsp/spectral/frame_cutter.h"
#include "dsp/spectral/peak_detection.h"
#include "dsp/spectral/spectrum.h"
#include "dsp/spectral/vector_math.h"
#include "dsp/spectral/windowing.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <functional>
#include <numbers>
#include <numeric>
#include <random>
#include <stdexcept>
#include <thread>

namespace korvani::dsp {
namespace {

TEST(FrameCutter, CentresTheFirstFrameOnSampleZeroAndStopsOnceACentreReachesTheEnd) {
    std::vector<float> signal(10);
    // Values run from 1, so a 0 in a frame can only be padding.
    std::iota(signal.begin(), signal.end(), 1.0f);
    // A centred frame begins half its size before its centre, so the first start is 0 - 4 / 2 =
    // -2. The samples at -2 and -1 lie before the signal and read as zeros, followed by 1 and 2.
    FrameCutter cutter(signal, {.frameSize = 4, .hopSize = 2});
    std::vector<float> frame;
    std::vector<long long> starts;
    ASSERT_TRUE(cutter.next(frame));
    EXPECT_EQ(frame, (std::vector<float>{0, 0, 1, 2}));
    starts.push_back(cutter.lastFrameStart());
    while (cutter.next(frame)) starts.push_back(cutter.lastFrameStart());
    // Starts -2, 0, 2, 4, 6, 8: the frame at 8 is padded and its centre (10) reaches the end.
    EXPECT_EQ(starts, (std::vector<long long>{-2, 0, 2, 4, 6, 8}));
    // The call that ended the loop returned false and must have left the buffer alone: it still
    // holds the frame that starts at 8.
    EXPECT_EQ(frame, (std::vector<float>{9, 10, 0, 0}));
    EXPECT_EQ(frameCount(10, {.frameSize = 4, .hopSize = 2}), 6);
    EXPECT_EQ(frameCount(0, {.frameSize = 4, .hopSize = 2}), 0);
}

TEST(FrameCutter, StartFromZeroEndsWithTheFirstFrameReachingTheEnd) {
    // Starts 0, 4 and 8: the frame at 8 is the first to reach sample 10, with two samples of
    // padding.
    EXPECT_EQ(frameCount(10, {.frameSize = 4, .hopSize = 4, .startFromZero = true}), 3);
    // The frame at 4 ends exactly on the last sample, so no further, wholly padded frame follows.
    EXPECT_EQ(frameCount(8, {.frameSize = 4, .hopSize = 4, .startFromZero = true}), 2);
}

TEST(Windowing, NormalisedWindowsHaveAreaTwoAndZeroPhaseRotates) {
    for (WindowType type : {WindowType::Hann, WindowType::BlackmanHarris62}) {
        Windowing windowing({.size = 4096, .type = type});
        const auto& w = windowing.window();
        // The start value 0.0 makes the sum a double, which keeps rounding over 4096 floats well
        // inside the tolerance. With area 2, a sine of amplitude 1 peaks at 1 in the magnitude
        // spectrum, as half of the area goes to its positive frequency.
        EXPECT_NEAR(std::accumulate(w.begin(), w.end(), 0.0), 2.0, 1e-4);
        // The mirror of index 10 is 4096 - 1 - 10 = 4085. A periodic window would pair 10 with
        // 4086 instead.
        EXPECT_FLOAT_EQ(w[10], w[4096 - 11]);  // symmetric
    }
    // A square window without normalisation leaves the values as they are, so the output shows the
    // rotation alone: the second half {3, 4} moves to the front.
    Windowing square({.size = 4, .type = WindowType::Square, .zeroPhase = true, .normalized = false});
    std::vector<float> out;
    square.apply(std::vector<float>{1, 2, 3, 4}, out);
    EXPECT_EQ(out, (std::vector<float>{3, 4, 1, 2}));
}

TEST(Spectrum, SineLandsInItsBinFromSeveralThreads) {
    const int size = 1024;
    std::vector<float> frame(size);
    // Exactly 32 cycles fit in the frame, so the sine falls on bin 32 and does not leak into its
    // neighbours, even without a window.
    for (int n = 0; n < size; ++n) frame[n] = static_cast<float>(std::sin(2 * std::numbers::pi * 32 * n / size));
    // Both threads run this with a Spectrum and a result of their own; they share only the frame,
    // which they just read. The repeats give the two runs time to overlap.
    auto run = [&] {
        Spectrum spectrum(size);
        std::vector<float> magnitudes;
        for (int i = 0; i < 50; ++i) spectrum.compute(frame, magnitudes);
        return magnitudes;
    };
    std::vector<float> other;
    std::thread worker([&] { other = run(); });
    const auto magnitudes = run();
    // The worker writes its result into the captured vector, so it must be joined before that
    // vector is compared.
    worker.join();
    ASSERT_EQ(magnitudes.size(), size / 2 + 1u);
    // The transform is not scaled: a sine of amplitude 1 gives half the size, here 512.
    EXPECT_NEAR(magnitudes[32], size / 2.0, 1e-2);
    EXPECT_LT(magnitudes[40], 1e-3);
    EXPECT_EQ(magnitudes, other);
}

TEST(PeakDetection, InterpolatesPlateausBoundsAndOrder) {
    std::vector<DetectedPeak> peaks;
    // Parabola through (1, 1), (2, 3), (3, 2): vertex at 2 + 0.5 · (1 − 2) / (1 − 6 + 2) = 2.1667.
    // Plateau at 5 and 6 gives 5.5. Positions scaled by range 9 over 10 values (1 per index).
    const std::vector<float> a = {0, 1, 3, 2, 0, 4, 4, 1, 0, 0};
    PeakDetection({.range = 9, .maxPeaks = 10, .minPosition = 0, .maxPosition = 9}).compute(a, peaks);
    ASSERT_EQ(peaks.size(), 2u);
    EXPECT_NEAR(peaks[0].position, 2.1667, 1e-3);
    // The vertex lies above the middle value by a quarter of the neighbours' difference times the
    // offset: 3 + 0.25 · 1 · 0.1667 = 3.0417.
    EXPECT_NEAR(peaks[0].amplitude, 3.0417, 1e-3);
    EXPECT_FLOAT_EQ(peaks[1].position, 5.5f);

    // Ordering comes before the cut to one peak: the plateau of height 4 beats the earlier peak of
    // 3.0417, which a cut in position order would have kept.
    PeakDetection({.range = 9, .maxPeaks = 1, .minPosition = 0, .maxPosition = 9, .orderByAmplitude = true}).compute(a, peaks);
    ASSERT_EQ(peaks.size(), 1u);
    EXPECT_FLOAT_EQ(peaks[0].position, 5.5f);

    // Search from minPosition: a descent there counts as a peak at its start; the plateau
    // beyond maxPosition ends the search.
    PeakDetection({.range = 9, .maxPeaks = 10, .minPosition = 3, .maxPosition = 4}).compute(a, peaks);
    ASSERT_EQ(peaks.size(), 1u);
    // A peak at the start of the search is not interpolated, so its position is exact.
    EXPECT_FLOAT_EQ(peaks[0].position, 3.0f);
}

TEST(PeakDetection, TwoValuesHaveTheirLargerEndAsPeakAndOneValueIsRefused) {
    // Two values over a range of 1 put the positions at 0 and 1. A single value would leave no
    // step to divide the range by.
    const PeakDetection detection({.range = 1, .maxPeaks = 10, .minPosition = 0, .maxPosition = 1});
    std::vector<DetectedPeak> peaks;
    detection.compute(std::vector<float>{1, 3}, peaks);
    ASSERT_EQ(peaks.size(), 1u);
    EXPECT_EQ(peaks[0].position, 1.0f);
    // The list still holds the previous peak; compute replaces the contents and does not append.
    detection.compute(std::vector<float>{3, 1}, peaks);
    ASSERT_EQ(peaks.size(), 1u);
    EXPECT_EQ(peaks[0].position, 0.0f);
    EXPECT_THROW(detection.compute(std::vector<float>{3}, peaks), std::invalid_argument);
}

// The reference's search, walked value by value (down while not rising, up while rising,
// across a plateau), as the detection did before it looked for the ends of climbs in packed
// blocks. Peaks in position order, before any ordering by amplitude.
std::vector<DetectedPeak> walkedPeaks(const PeakDetectionParams& params, const std::vector<float>& a) {
    const int size = static_cast<int>(a.size());
    std::vector<DetectedPeak> peaks;
    // Position units per index: the range spans size - 1 steps, so at least two values are needed.
    // The arithmetic stays in float because the results are compared bit for bit.
    const float scale = static_cast<float>(params.range) / static_cast<float>(size - 1);
    const float threshold = static_cast<float>(params.threshold);
    const float maxPosition = static_cast<float>(params.maxPosition);
    auto at = [&](int i) { return a[static_cast<std::size_t>(i)]; };
    // Reads both neighbours, so i must lie between 1 and size - 2.
    auto refined = [&](int i, float& bin, float& value) {
        const ParabolicPeak p = parabolicPeak(at(i - 1), at(i), at(i + 1));
        bin = static_cast<float>(i) + p.offset;
        value = p.value;
    };
    // Rounds up to the first index not before minPosition: with a scale of 1, 3.2 gives 4. A start
    // past the end is allowed; the bounds tests below then skip the reads and leave only the check
    // of the last value.
    int i = std::max(0, static_cast<int>(std::ceil(static_cast<float>(params.minPosition) / scale)));
    if (i + 1 < size && at(i) > at(i + 1) && at(i) > threshold) peaks.push_back({static_cast<float>(i) * scale, at(i)});
    while (true) {
        // Kept to tell after the walks whether the search has moved at all.
        const int from = i;
        while (i + 1 < size - 1 && at(i) >= at(i + 1)) ++i;
        while (i + 1 < size - 1 && at(i) < at(i + 1)) ++i;
        // i stays on the first value of a plateau and j goes to its last. The walks stop at size -
        // 2, so the last value is left to the check after the loop.
        int j = i;
        while (j + 1 < size - 1 && at(j) == at(j + 1)) ++j;
        // A plateau that leads into another rise is no peak. A start that falls has already been
        // left by the downward walk, so j is at least 1 here and has a left neighbour to
        // interpolate with.
        if (j + 1 < size - 1 && at(j + 1) < at(j) && at(j) > threshold) {
            float bin = 0;
            float value = 0;
            if (j != i) {
                bin = params.interpolate ? static_cast<float>((i + j) * 0.5) : static_cast<float>(i);
                value = at(i);
            } else if (params.interpolate) {
                refined(j, bin, value);
            } else {
                bin = static_cast<float>(j);
                value = at(j);
            }
            // The refined position decides, not the index. Positions only grow, so the search can
            // end here, though the last value is still checked below.
            if (bin * scale > maxPosition) break;
            peaks.push_back({bin * scale, value});
        }
        // Normally the search resumes at the end of the plateau. If nothing moved, a NaN at this
        // index or the next made the comparisons false, and one step forward keeps the loop from
        // repeating itself.
        i = j == from && j + 1 < size - 1 ? j + 1 : j;
        if (i + 1 >= size - 1) {
            // A climb that ends at the bin before the last is accepted without a test against
            // maxPosition. The test for i > 0 protects the read to the left when there are only
            // two values.
            if (i > 0 && i == size - 2 && at(i - 1) < at(i) && at(i + 1) < at(i) && at(i) > threshold) {
                float bin = static_cast<float>(i);
                float value = at(i);
                if (params.interpolate) refined(i, bin, value);
                peaks.push_back({bin * scale, value});
            }
            break;
        }
    }
    // maxPosition as an index. The last value counts only if this falls within the final step: for
    // ten values at scale 1, 8.5 and 9 qualify, but 8 and 12 do not.
    const float last = maxPosition / scale;
    if (static_cast<float>(size - 2) < last && last <= static_cast<float>(size - 1) && at(size - 1) > at(size - 2) &&
        at(size - 1) > threshold)
        peaks.push_back({static_cast<float>(size - 1) * scale, at(size - 1)});
    return peaks;
}

// Few distinct values make plateaus, rises and falls of every length; NaNs, infinities and
// search bounds anywhere (also past the end) cover the edges of both walks.
TEST(PeakDetection, FindsWhatTheValueByValueWalkFinds) {
    // The fixed seed draws the same arrays in each run, so a reported trial number can be
    // reproduced.
    std::mt19937 random(31);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Ordinary arrays draw from the first seven levels only, all finite. The repeated 0 makes flat
    // stretches at zero more likely.
    const float levels[] = {0, 0, 1, 2, 3, 0.5f, 2.25f, 1e-6f, nan, inf, -inf};
    std::vector<DetectedPeak> peaks;
    for (int trial = 0; trial < 4000; ++trial) {
        const int size = 2 + static_cast<int>(random() % (trial % 4 == 0 ? 400 : 40));
        const bool odd = trial % 3 == 0;  // NaNs and infinities in a third of the arrays
        std::vector<float> a(static_cast<std::size_t>(size));
        for (float& v : a) v = odd ? levels[random() % std::size(levels)] : levels[random() % 7] + (random() % 4 == 0 ? 0.125f : 0);
        // One position unit per index.
        const double range = size - 1;
        const double low = static_cast<double>(random() % (size + 2));
        // At least 0.5 above the lower bound, since equal bounds are refused by the constructor.
        const double high = low + 0.5 + static_cast<double>(random() % (size + 2));
        // maxPeaks is far above the largest array, because the walk does not cut its list. The
        // threshold of -1e6 lets peaks at zero through.
        const PeakDetectionParams params{.range = range, .maxPeaks = 100000, .minPosition = low, .maxPosition = high,
                                         .threshold = trial % 5 == 0 ? 1.5 : trial % 5 == 1 ? 0 : -1e6, .interpolate = trial % 2 == 0};
        PeakDetection(params).compute(a, peaks);
        const auto expected = walkedPeaks(params, a);
        ASSERT_EQ(peaks.size(), expected.size()) << "trial " << trial;
        for (std::size_t k = 0; k < peaks.size(); ++k) {
            // Compared as bits: interpolating beside an infinity can yield NaN, which is unequal
            // to itself, and a plain comparison would also take -0 for 0.
            EXPECT_EQ(std::bit_cast<std::uint32_t>(peaks[k].position), std::bit_cast<std::uint32_t>(expected[k].position))
                << "trial " << trial << ", peak " << k;
            EXPECT_EQ(std::bit_cast<std::uint32_t>(peaks[k].amplitude), std::bit_cast<std::uint32_t>(expected[k].amplitude))
                << "trial " << trial << ", peak " << k;
        }
    }
}

// NaN compares false both ways, so it is neither a descent nor a climb: the search must
// step over it instead of standing still (a NaN sample once held the tempo stage forever).
TEST(PeakDetection, EndsOnValuesThatAreNoNumbers) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const PeakDetection detection({.range = 9, .maxPeaks = 10, .minPosition = 0, .maxPosition = 9, .interpolate = true});
    const std::vector<float> kInputs[] = {
        std::vector<float>(10, nan),
        {0, 1, 3, nan, 0, 4, 4, 1, 0, 0},
        {0, nan, 0, nan, 0, nan, 0, nan, 0, nan},
        {0, inf, 0, -inf, inf, inf, nan, 1, 0, 0},
    };
    std::vector<DetectedPeak> peaks;
    for (const auto& a : kInputs) {
        detection.compute(a, peaks);
        // The real check is that compute returns at all; a search that stood still would hang here
        // and not fail.
        EXPECT_LE(peaks.size(), a.size());
    }
    // Peaks clear of the NaN keep their place.
    detection.compute(kInputs[1], peaks);
    ASSERT_FALSE(peaks.empty());
    // The plateau at 5 and 6, past the NaN at 3, gives the last peak.
    EXPECT_FLOAT_EQ(peaks.back().position, 5.5f);
}

TEST(VectorMath, ReductionsNormalisationsAndTheParabola) {
    const std::vector<float> v = {1, 3, 3, -1};
    EXPECT_EQ(mean(v), 1.5f);
    EXPECT_EQ(variance(v, 1.5f), 2.75f);  // (0.25 + 2.25 + 2.25 + 6.25) / 4
    // The root of the summed squared deviations, 0.25 + 2.25 + 2.25 + 6.25 = 11, without dividing
    // by the count.
    EXPECT_EQ(centredNorm(v, 1.5f), std::sqrt(11.0f));
    EXPECT_EQ(argmax(v), 1u);  // the first of equal maxima

    struct Case {
        const char* what;
        std::function<void(std::span<float>)> normalize;
        std::vector<float> in, out;
    };
    // The edge cases: all zeros stay zero where a plain division would give NaN, and with a
    // negative value {-1, 3} is either divided by its sum of 2 or left untouched.
    const Case cases[] = {
        {"to max", normalizeToMax, {1, 4, 2}, {0.25f, 1, 0.5f}},
        {"to max, all zero", normalizeToMax, {0, 0}, {0, 0}},
        {"to sum", normalizeToSum, {1, 3}, {0.25f, 0.75f}},
        {"to sum, with a negative", normalizeToSum, {-1, 3}, {-0.5f, 1.5f}},
        {"to sum if non-negative", normalizeToSumIfNonNegative, {1, 3}, {0.25f, 0.75f}},
        {"to sum if non-negative, with a negative", normalizeToSumIfNonNegative, {-1, 3}, {-1, 3}},
    };
    for (const Case& c : cases) {
        // The functions write in place, so they work on a copy of the constant input.
        std::vector<float> values = c.in;
        c.normalize(values);
        EXPECT_EQ(values, c.out) << c.what;
    }

    // Through (-1, 1), (0, 3), (1, 2): vertex at 1/6 right of the middle, height 3 + 1/24.
    const ParabolicPeak p = parabolicPeak(1, 3, 2);
    EXPECT_FLOAT_EQ(p.offset, 1.0f / 6);
    EXPECT_FLOAT_EQ(p.value, 3 + 1.0f / 24);
}

TEST(SpectralLayer, RejectsParametersOutsideTheirRanges) {
    const std::vector<float> signal(100);
    // The constructors themselves must throw, before any data is processed. Fields not named keep
    // their defaults, so the named ones are what gets refused.
    const std::function<void()> invalid[] = {
        [&] { FrameCutter(signal, {.frameSize = 0}); },
        [&] { FrameCutter(signal, {.hopSize = 0}); },
        [&] { FrameCutter(signal, {.validFrameThresholdRatio = 1.5}); },
        [] { Windowing({.size = 1}); },
        [] { Windowing({.zeroPadding = -1}); },
        [] { PeakDetection({.range = 0}); },
        [] { PeakDetection({.maxPeaks = 0}); },
        [] { PeakDetection({.minPosition = 1, .maxPosition = 1}); },
        [] { Spectrum(1); },
    };
    for (std::size_t i = 0; i < std::size(invalid); ++i) EXPECT_THROW(invalid[i](), std::invalid_argument) << "case " << i;
}

}  // namespace
}  // namespace korvani::dsp
