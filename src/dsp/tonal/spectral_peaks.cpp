// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-FileCopyrightText: 2006-2021 Music Technology Group, Universitat Pompeu Fabra
// SPDX-License-Identifier: AGPL-3.0-or-later
//
// Follows Essentia's SpectralPeaks (src/algorithms/spectral/spectralpeaks.cpp, AGPL-3.0) so
// that its results match; like it, a frequency-scaled peak detection.
#include "dsp/tonal/spectral_peaks.h"

#include <stdexcept>

namespace korvani::dsp {
namespace {

PeakDetectionParams detectionParams(const SpectralPeaksParams& p) {
    if (!(p.sampleRate > 0)) throw std::invalid_argument("spectral peaks: the sample rate must be positive");
    if (p.maxPeaks < 1) throw std::invalid_argument("spectral peaks: at least one peak must be allowed");
    if (!(p.minFrequency >= 0) || !(p.minFrequency < p.maxFrequency))
        throw std::invalid_argument("spectral peaks: the band needs 0 Hz <= lowest frequency < highest frequency");
    // The last bin lies at the Nyquist frequency.
    return {.range = p.sampleRate / 2.0,
            .maxPeaks = p.maxPeaks,
            .minPosition = p.minFrequency,
            .maxPosition = p.maxFrequency,
            .threshold = p.magnitudeThreshold,
            .orderByAmplitude = p.orderBy == PeakOrder::Magnitude,
            .interpolate = true};
}

}  // namespace

SpectralPeaks::SpectralPeaks(const SpectralPeaksParams& params) : detection_(detectionParams(params)) {}

namespace {

void store(const std::vector<DetectedPeak>& found, Peaks& out) {
    out.frequencies.resize(found.size());
    out.magnitudes.resize(found.size());
    for (std::size_t k = 0; k < found.size(); ++k) {
        out.frequencies[k] = found[k].position;
        out.magnitudes[k] = found[k].amplitude;
    }
}

}  // namespace

void SpectralPeaks::compute(std::span<const float> spectrum, Peaks& out) const {
    if (spectrum.size() < 2) throw std::invalid_argument("spectral peaks: the spectrum needs at least two bins");
    detection_.compute(spectrum, out.detected);
    store(out.detected, out);
}

void SpectralPeaks::compute(MagnitudeSpectrum& spectrum, Peaks& out) const {
    if (spectrum.size() < 2) throw std::invalid_argument("spectral peaks: the spectrum needs at least two bins");
    detection_.compute(spectrum, out.detected);
    store(out.detected, out);
}

}  // namespace korvani::dsp
