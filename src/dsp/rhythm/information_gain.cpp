// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-FileCopyrightText: 2006-2021 Music Technology Group, Universitat Pompeu Fabra
// SPDX-License-Identifier: AGPL-3.0-or-later
//
// Follows the "infogain" method of Essentia's OnsetDetectionGlobal
// (src/algorithms/rhythm/onsetdetectionglobal.cpp, AGPL-3.0) so that its results match; the
// eleven spectra it needs are kept in a ring instead of a shifting buffer.
#include "dsp/rhythm/information_gain.h"

#include "dsp/spectral/fft.h"
#include "dsp/spectral/frame_cutter.h"
#include "dsp/spectral/windowing.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace korvani::dsp {

std::vector<float> informationGain(std::span<const float> signal, const InformationGainParams& params) {
    if (params.frameSize < 2 || params.hopSize < 1)
        throw std::invalid_argument("information gain: needs frames of at least 2 samples and a hop of at least 1");
    if (!(params.sampleRate > 0)) throw std::invalid_argument("information gain: the sample rate must be positive");
    std::vector<float> detections;

    constexpr int kHistogram = 5;
    constexpr int kBuffer = 2 * kHistogram + 1;
    // Triangular weights, heaviest next to the frame: 1, 0.82, 0.64, 0.46, 0.28.
    float weights[kHistogram];
    for (int i = 0; i < kHistogram; ++i) weights[i] = static_cast<float>(1 - i * 0.9 / kHistogram);

    const int frameSize = params.frameSize;
    const int minBin = static_cast<int>(std::round(40.0 * frameSize / params.sampleRate));
    const int maxBin = static_cast<int>(std::round(5000.0 * frameSize / params.sampleRate)) + 1;
    const int width = maxBin - minBin;
    if (maxBin > params.frameSize / 2 + 1 || width < 1)
        throw std::invalid_argument("information gain: the band from 40 Hz to 5 kHz does not fit the spectrum");
    if (signal.empty()) return detections;

    FrameCutter cutter(signal, {.frameSize = frameSize, .hopSize = params.hopSize, .startFromZero = true});
    const Windowing window({.size = frameSize, .type = WindowType::Hann});
    RealFft fft(frameSize);
    std::vector<float> padded;
    std::span<const float> frame;

    // Ring of the last kBuffer spectra (band only), oldest at `oldest`; starts as silence.
    std::vector<float> ring(static_cast<size_t>(kBuffer * width), 0.0f);
    int oldest = 0;
    auto row = [&](int age) {  // age 0 = oldest of the buffer
        return ring.data() + static_cast<size_t>((oldest + age) % kBuffer) * static_cast<size_t>(width);
    };

    while (cutter.next(frame, padded)) {
        window.apply(frame, fft.input());
        fft.transform();
        // Only the band is read.
        fft.magnitudesOf(static_cast<size_t>(minBin), std::span<float>(row(0), static_cast<size_t>(width)));
        oldest = (oldest + 1) % kBuffer;

        const float* rows[kBuffer];
        for (int i = 0; i < kBuffer; ++i) rows[i] = row(i);
        float detection = 0;
        for (int b = 0; b < width; ++b) {
            float before = 0;
            float after = 0;
            for (int i = 0; i < kHistogram; ++i) {
                before += rows[i][b] * weights[kHistogram - 1 - i];
                after += rows[kHistogram + 1 + i][b] * weights[i];
            }
            // An empty earlier bin counts as 1 and an empty later one as epsilon, as in
            // M. Davies' code, so the ratio stays finite.
            if (before == 0) before = 1;
            if (after == 0) after = std::numeric_limits<float>::epsilon();
            detection += std::max(std::log2(after / before), 0.0f);
        }
        detections.push_back(detection);
    }
    return detections;
}

}  // namespace korvani::dsp
