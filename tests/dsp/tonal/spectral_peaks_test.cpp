// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later
#include "dsp/tonal/spectral_peaks.h"
#include "dsp/tonal/spectral_whitening.h"

#include "dsp/spectral/fft.h"
#include "dsp/spectral/spectrum.h"
#include "dsp/spectral/windowing.h"
#include "tonal_signals.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace korvani::dsp {
namespace {

// Range 10 over 11 bins: one unit per bin, so positions read as bin numbers.
SpectralPeaks unitPeaks(PeakOrder order, int maxPeaks = 100, double threshold = 0) {
    // The limits 0 and 10 keep both edge bins inside the search, which the edge cases below rely
    // on. Only the order, the count and the threshold vary between tests.
    return SpectralPeaks({.sampleRate = 20, .maxPeaks = maxPeaks, .maxFrequency = 10, .minFrequency = 0,
                          .magnitudeThreshold = threshold, .orderBy = order});
}

TEST(SpectralPeaks, FindsInterpolatedPeaksPlateausAndEdges) {
    struct Case {
        const char* what;
        std::vector<float> spectrum;
        std::vector<float> frequencies;
    };
    // A peak needs a fall beside it: the plateau in bins 1 and 2 has one and gives 1.5, while the
    // constant spectrum has none and gives nothing. Edge bins have a neighbour on one side only,
    // so they report their own position without interpolation.
    const Case cases[] = {
        {"symmetric peak", {0, 1, 3, 1, 0, 0, 0, 0, 0, 0, 0}, {2}},
        // Vertex of the parabola through (1,1), (2,3), (3,2): 2 + 1/6.
        {"leaning peak", {0, 1, 3, 2, 0, 0, 0, 0, 0, 0, 0}, {2 + 1.0f / 6}},
        {"plateau gives its middle", {0, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0}, {1.5f}},
        {"falling first bin is a peak", {5, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0}},
        {"rising last bin is a peak", {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 4}, {10}},
        {"flat has none", std::vector<float>(11, 1.0f), {}},
    };
    for (const Case& c : cases) {
        Peaks peaks;
        unitPeaks(PeakOrder::Frequency).compute(c.spectrum, peaks);
        // A fatal check, because the loop below indexes the found peaks by the expected count.
        ASSERT_EQ(peaks.frequencies.size(), c.frequencies.size()) << c.what;
        for (std::size_t i = 0; i < c.frequencies.size(); ++i)
            EXPECT_NEAR(peaks.frequencies[i], c.frequencies[i], 1e-5) << c.what;
    }
}

TEST(SpectralPeaks, OrdersCutsAndThresholds) {
    const std::vector<float> spectrum = {0, 2, 0, 5, 0, 1, 0, 5, 0, 0, 0};
    Peaks peaks;
    unitPeaks(PeakOrder::Frequency).compute(spectrum, peaks);
    // Each peak has equal neighbours, so interpolation does not move it and the positions can be
    // compared exactly.
    EXPECT_EQ(peaks.frequencies, (std::vector<float>{1, 3, 5, 7}));
    // Loudest first; the tie at 5 keeps the lower frequency first.
    unitPeaks(PeakOrder::Magnitude, 3).compute(spectrum, peaks);
    // The limit of 3 applies after sorting, so the weakest peak, at 5 with magnitude 1, drops out.
    // Cutting first would have kept 1, 3 and 5.
    EXPECT_EQ(peaks.frequencies, (std::vector<float>{3, 7, 1}));
    unitPeaks(PeakOrder::Frequency, 100, 1.5).compute(spectrum, peaks);
    // A threshold of 1.5 removes only the peak of magnitude 1; the one of magnitude 2 stays.
    EXPECT_EQ(peaks.frequencies, (std::vector<float>{1, 3, 7}));
}

TEST(SpectralPeaks, LocatesASineBetweenBinsWithinACent) {
    // 1000.3 Hz lies between bins of a 4096-point spectrum (10.77 Hz apart).
    const auto signal = testing::notes({1000.3}, 0.1, 0.5);
    const Windowing windowing({.size = 4096, .type = WindowType::BlackmanHarris62});
    std::vector<float> windowed, magnitudes;
    // A tenth of a second at 44100 Hz is 4410 samples, enough for first(4096), which must not ask
    // for more than the span holds.
    windowing.apply(std::span(signal).first(4096), windowed);
    Spectrum(4096).compute(windowed, magnitudes);
    Peaks peaks;
    // With one place and ordering by magnitude, the sine is kept and any smaller peaks in the
    // range are dropped.
    SpectralPeaks({.maxPeaks = 1, .maxFrequency = 1500, .orderBy = PeakOrder::Magnitude}).compute(magnitudes, peaks);
    ASSERT_EQ(peaks.frequencies.size(), 1u);
    // The distance is taken in cents. The nearest bin, 93, lies at 1001.29 Hz and is about 1.7
    // cents off, so picking the bin without interpolation would fail here.
    EXPECT_NEAR(1200 * std::log2(peaks.frequencies[0] / 1000.3), 0, 1.0);
    EXPECT_NEAR(peaks.magnitudes[0], 0.5, 0.02);  // the normalised window keeps amplitude
}

TEST(SpectralPeaks, RejectsUnusableInput) {
    EXPECT_THROW(SpectralPeaks({.maxFrequency = 100, .minFrequency = 100}), std::invalid_argument);
    EXPECT_THROW(SpectralPeaks({.maxPeaks = 0}), std::invalid_argument);
    Peaks peaks;
    // One bin gives no spacing from which to turn an index into a frequency.
    EXPECT_THROW(SpectralPeaks({}).compute(std::vector<float>{1}, peaks), std::invalid_argument);
    // Whitening refuses peak lists that do not pair up and envelopes of a single point.
    std::vector<float> whitened;
    // There is one frequency but no magnitude to go with it.
    EXPECT_THROW(SpectralWhitening({}).compute(std::vector<float>(1025, 1.0f), std::vector<float>{440}, {}, whitened),
                 std::invalid_argument);
    EXPECT_THROW(SpectralWhitening({.maxFrequency = 50}), std::invalid_argument);
}

// The key path finds peaks and whitens them on a spectrum worked out only as far as each
// step reads; the values must be those of the whole spectrum, bit for bit.
TEST(SpectralPeaks, PartialSpectrumGivesTheWholeSpectrumsPeaksAndWeights) {
    const int size = 4096;
    const auto chord = testing::notes(testing::triad(9, false), 0.3);
    const Windowing windowing({.size = size, .type = WindowType::BlackmanHarris62});
    const SpectralPeaks peaks({.sampleRate = 44100, .maxPeaks = 60, .maxFrequency = 3500, .minFrequency = 25,
                               .magnitudeThreshold = 1e-4, .orderBy = PeakOrder::Magnitude});
    const SpectralWhitening whitening({.maxFrequency = 3500, .sampleRate = 44100});
    RealFft fft(size);
    std::vector<float> storage, whole(static_cast<std::size_t>(fft.bins())), expectedWeights, weights;
    MagnitudeSpectrum partial(fft, storage);
    Peaks expected, found;
    for (std::size_t start : {0u, 1000u, 5000u}) {
        windowing.apply(std::span<const float>(chord).subspan(start, size), fft.input());
        fft.transform();
        fft.magnitudesOf(0, whole);
        partial.reset();
        peaks.compute(whole, expected);
        peaks.compute(partial, found);
        EXPECT_EQ(found.frequencies, expected.frequencies);
        EXPECT_EQ(found.magnitudes, expected.magnitudes);
        ASSERT_FALSE(expected.frequencies.empty());
        whitening.compute(whole, expected.frequencies, expected.magnitudes, expectedWeights);
        whitening.compute(partial, found.frequencies, found.magnitudes, weights);
        EXPECT_EQ(weights, expectedWeights);
    }
}

}  // namespace
}  // namespace korvani::dsp
