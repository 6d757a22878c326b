// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

// The copy-free and partial paths of the spectral steps must give exactly what the plain
// paths give: the analysis's results are compared byte for byte across versions.
#include "dsp/spectral/fft.h"
#include "dsp/spectral/frame_cutter.h"
#include "dsp/spectral/peak_detection.h"
#include "dsp/spectral/spectrum.h"
#include "dsp/spectral/windowing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <numeric>
#include <string>
#include <vector>

namespace korvani::dsp {
namespace {

std::vector<float> noise(std::size_t count, std::uint32_t seed) {
    std::vector<float> x(count);
    for (float& v : x) {
        seed = seed * 1664525u + 1013904223u;
        v = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
    }
    return x;
}

TEST(FrameCutter, ViewsAndPaddedFramesEqualTheCopiedFrames) {
    struct Case {
        std::string name;
        std::size_t length;
        FrameCutterParams params;
    };
    const std::vector<Case> cases = {
        {"centred", 1000, {.frameSize = 64, .hopSize = 24}},
        {"centred, shorter than a frame", 20, {.frameSize = 64, .hopSize = 16}},
        {"from zero", 1000, {.frameSize = 64, .hopSize = 64, .startFromZero = true}},
        {"from zero to the end", 1000, {.frameSize = 64, .hopSize = 48, .startFromZero = true, .lastFrameToEndOfFile = true}},
        {"valid share", 1000, {.frameSize = 64, .hopSize = 40, .validFrameThresholdRatio = 0.75}},
        {"hop beyond the frame", 1000, {.frameSize = 16, .hopSize = 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto signal = noise(c.length, 5);
        FrameCutter copying(signal, c.params);
        FrameCutter viewing(signal, c.params);
        std::vector<float> copied, padded;
        std::span<const float> viewed;
        long long frames = 0;
        while (copying.next(copied)) {
            ASSERT_TRUE(viewing.next(viewed, padded));
            EXPECT_EQ(std::vector<float>(viewed.begin(), viewed.end()), copied);
            EXPECT_EQ(viewing.lastFrameStart(), copying.lastFrameStart());
            ++frames;
        }
        EXPECT_FALSE(viewing.next(viewed, padded));
        EXPECT_EQ(frameCount(static_cast<long long>(c.length), c.params), frames);
    }
}

TEST(Windowing, SharedTablesAndWritingIntoASpanMatchTheVectorPath) {
    const auto frame = noise(256, 9);
    for (const WindowingParams params : {WindowingParams{.size = 256, .type = WindowType::BlackmanHarris62},
                                         WindowingParams{.size = 256, .type = WindowType::Hann, .zeroPadding = 10},
                                         WindowingParams{.size = 256, .type = WindowType::Hamming, .zeroPadding = 3,
                                                         .zeroPhase = false, .normalized = false}}) {
        const Windowing first(params);
        const Windowing second(params);
        EXPECT_EQ(&first.window(), &second.window());
        std::vector<float> viaVector;
        first.apply(frame, viaVector);
        std::vector<float> viaSpan(viaVector.size(), -1.0f);
        second.apply(frame, std::span<float>(viaSpan));
        EXPECT_EQ(viaSpan, viaVector);
    }
    // A differently normalised window of the same shape is not the shared one.
    const Windowing normalised({.size = 256, .type = WindowType::Hann});
    const Windowing plain({.size = 256, .type = WindowType::Hann, .normalized = false});
    EXPECT_NE(normalised.window(), plain.window());
}

TEST(RealFft, TransformInPlaceGivesTheCopyingTransformsValues) {
    const int size = 2048;
    const auto frame = noise(static_cast<std::size_t>(size), 3);
    RealFft copying(size);
    std::vector<float> magnitudes(static_cast<std::size_t>(copying.bins()));
    std::vector<std::complex<float>> spectrum(magnitudes.size());
    copying.magnitudes(frame, magnitudes);
    copying.forward(frame, spectrum);

    RealFft direct(size);
    std::copy(frame.begin(), frame.end(), direct.input().begin());
    direct.transform();
    EXPECT_EQ(std::vector<std::complex<float>>(direct.spectrum().begin(), direct.spectrum().end()), spectrum);
    std::vector<float> band(100);
    direct.magnitudesOf(700, band);
    EXPECT_EQ(band, std::vector<float>(magnitudes.begin() + 700, magnitudes.begin() + 800));
}

// Peaks found on a spectrum worked out as far as the search reads equal those found on the
// whole spectrum, also where the search runs past the low bins: no peak above the threshold
// there (it stops early), a peak far above the margin (it searches again), and the quirk of
// the bin before the last, which a search that reaches the end accepts at any position.
TEST(PeakDetection, PartialSpectrumGivesTheWholeSpectrumsPeaks) {
    const int size = 4096;
    const int bins = size / 2 + 1;
    const auto base = noise(static_cast<std::size_t>(size), 11);
    struct Case {
        std::string name;
        std::function<void(std::vector<float>&)> shape;  // applied to the time signal
        PeakDetectionParams params;
    };
    const auto band = [&](double low, double high) {
        return [low, high](std::vector<float>& x) {
            // A sum of sines between two bin positions, nothing elsewhere.
            const auto n = x.size();
            std::fill(x.begin(), x.end(), 0.0f);
            for (double k = low; k < high; k += 7.3)
                for (std::size_t i = 0; i < n; ++i)
                    x[i] += static_cast<float>(0.01 * std::sin(2 * std::numbers::pi * k * static_cast<double>(i) / n));
        };
    };
    const double nyquist = 22050;
    const PeakDetectionParams tuning{.range = nyquist, .maxPeaks = 10000, .minPosition = 40, .maxPosition = 5000,
                                     .threshold = 1e-5};
    const PeakDetectionParams byAmplitude{.range = nyquist, .maxPeaks = 60, .minPosition = 25, .maxPosition = 3500,
                                          .threshold = 1e-4, .orderByAmplitude = true};
    const std::vector<Case> cases = {
        {"noise", [](std::vector<float>&) {}, tuning},
        {"noise, by amplitude", [](std::vector<float>&) {}, byAmplitude},
        {"nothing above the band", band(10, 300), tuning},
        {"a gap, then content far above the margin", band(10, 200), tuning},
        {"silence", [](std::vector<float>& x) { std::fill(x.begin(), x.end(), 0.0f); }, tuning},
        {"negative threshold", band(10, 300), {.range = nyquist, .maxPeaks = 100, .minPosition = 0, .maxPosition = 2000}},
        // A search that climbs to the bin before the last without a peak above the threshold
        // on the way takes that bin, far above maxPosition.
        {"only the bin before the last", band(bins - 2, bins - 1),
         {.range = nyquist, .maxPeaks = 100, .minPosition = 40, .maxPosition = 5000, .threshold = 1e-2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto signal = base;
        c.shape(signal);
        if (c.name.starts_with("a gap"))
            for (std::size_t i = 0; i < signal.size(); ++i)
                signal[i] += static_cast<float>(0.01 * std::sin(2 * std::numbers::pi * 1900.0 * static_cast<double>(i) / size));
        RealFft fft(size);
        std::copy(signal.begin(), signal.end(), fft.input().begin());
        fft.transform();
        std::vector<float> whole(static_cast<std::size_t>(bins)), storage;
        fft.magnitudesOf(0, whole);
        MagnitudeSpectrum partial(fft, storage);
        const PeakDetection detection(c.params);
        std::vector<DetectedPeak> expected, found;
        detection.compute(whole, expected);
        detection.compute(partial, found);
        if (c.name.starts_with("only")) {
            ASSERT_FALSE(expected.empty());
            EXPECT_GT(expected.back().position, 20000);
        }
        ASSERT_EQ(found.size(), expected.size());
        for (std::size_t k = 0; k < found.size(); ++k) {
            EXPECT_EQ(found[k].position, expected[k].position);
            EXPECT_EQ(found[k].amplitude, expected[k].amplitude);
        }
    }

}

}  // namespace
}  // namespace korvani::dsp
