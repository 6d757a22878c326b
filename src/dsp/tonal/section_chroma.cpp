// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later
//
// Our own chain of the reference-following steps; the HPCP method is E. Gómez, "Tonal
// description of polyphonic audio for music content processing", INFORMS Journal on
// Computing 18(3), 2006.
#include "dsp/tonal/section_chroma.h"

#include "dsp/spectral/frame_cutter.h"
#include "dsp/spectral/fft.h"
#include "dsp/spectral/spectrum.h"
#include "dsp/spectral/windowing.h"
#include "dsp/tonal/hpcp.h"
#include "dsp/tonal/spectral_peaks.h"

namespace korvani::dsp {
namespace {

// Reduces a stretch of samples to one mean chroma. Each frame goes through window, FFT, peak
// search and HPCP, and its twelve values are reordered to start at C while they are added to a
// running sum, which is finally divided by the frame count. Only the reference frequency is left
// to the caller; the other settings are fixed here.
constexpr int kFrameSize = 4096;
constexpr int kBinOfC = 3;  // bins count from A: A, A#, B, C, ...

}  // namespace

std::optional<Chroma> sectionChroma(std::span<const float> samples, double referenceFrequency) {
    const SpectralPeaks peaks({.sampleRate = 44100,
                               .maxPeaks = 60,
                               .maxFrequency = 3500,
                               .minFrequency = 25,
                               .magnitudeThreshold = 0.0001,
                               .orderBy = PeakOrder::Magnitude});
    // UnitMax scales every frame, so quiet frames count about as much as loud ones in the mean.
    // The split at 500 Hz keeps the required 200 Hz distance from both bounds, and a window of 1
    // semitone is the least that 12 bins allow.
    const Hpcp hpcp({.size = 12,
                     .referenceFrequency = referenceFrequency,
                     .harmonics = 0,
                     .bandPreset = true,
                     .bandSplitFrequency = 500,
                     .minFrequency = 25,
                     .maxFrequency = 3500,
                     .weightType = HpcpWeight::Cosine,
                     .nonLinear = false,
                     .windowSize = 1,
                     .maxShifted = false,
                     .normalized = HpcpNormalization::UnitMax});

    const Windowing windowing({.size = kFrameSize, .type = WindowType::BlackmanHarris62, .zeroPadding = 0,
                               .zeroPhase = true, .normalized = true});
    RealFft fft(kFrameSize);
    FrameCutter cutter(samples, {.frameSize = kFrameSize, .hopSize = kFrameSize});
    std::vector<float> padded, magnitudeStorage, values;
    MagnitudeSpectrum magnitudes(fft, magnitudeStorage);
    std::span<const float> frame;
    Peaks found;
    Chroma sum{};
    int frames = 0;
    while (cutter.next(frame, padded)) {
        windowing.apply(frame, fft.input());
        fft.transform();
        magnitudes.reset();
        peaks.compute(magnitudes, found);
        hpcp.compute(found.frequencies, found.magnitudes, values);
        // Bin 3 (C) goes to index 0 and bin 0 (A) to (0 + 12 - 3) % 12 = 9; without the + 12 the
        // index for A would be -3.
        for (int b = 0; b < 12; ++b) sum[(b + 12 - kBinOfC) % 12] += values[b];
        ++frames;
    }
    // Also keeps the division below from running with a count of zero.
    if (frames == 0) return std::nullopt;
    for (double& v : sum) v /= frames;
    return sum;
}

}  // namespace korvani::dsp
