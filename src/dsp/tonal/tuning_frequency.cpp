// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-FileCopyrightText: 2006-2021 Music Technology Group, Universitat Pompeu Fabra
// SPDX-License-Identifier: AGPL-3.0-or-later
//
// Follows Essentia's TuningFrequency (src/algorithms/tonal/tuningfrequency.cpp, AGPL-3.0)
// step by step so that its results match.
#include "dsp/tonal/tuning_frequency.h"

#include "dsp/spectral/vector_math.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace korvani::dsp {
namespace {

// An estimate below this many cents is read a semitone up, so that -50 and +50 (the same
// tuning) are not told apart by noise.
constexpr float kWrapBelow = -35;

float checkedResolution(const TuningFrequencyParams& params) {
    if (!(params.resolution > 0 && params.resolution <= 100))
        throw std::invalid_argument("tuning: the histogram resolution must lie above 0 and at most 100 cents");
    return static_cast<float>(params.resolution);
}

// The histogram bin of each octave's deviation from the nearest tempered pitch. Every step
// is one IEEE operation or conversion, which a packed lane rounds exactly as a scalar one
// (and the build brings no fused multiply-add), so the bins are those of the scalar loop.
KORVANI_VECTOR_CLONES void histogramBins(const float* octaves, std::size_t count, float resolution, int* bins) {
    for (std::size_t i = 0; i < count; ++i) {
        const float note = octaves[i] * 12.0f;
        const float deviation = static_cast<float>(100.0 * (note - std::floor(note + 0.5)));
        bins[i] = static_cast<int>((50.0 + deviation) / resolution + 0.5);
    }
}

}  // namespace

TuningFrequency::TuningFrequency(const TuningFrequencyParams& params)
    : resolution_(checkedResolution(params)),
      frameHistogram_(static_cast<std::size_t>(100.0 / resolution_), 0.0f),
      globalHistogram_(frameHistogram_.size(), 0.0f) {}

TuningFrequency::Estimate TuningFrequency::current() const {
    const std::size_t top = argmax(globalHistogram_);
    Estimate estimate;
    // Nothing heard yet: assume standard tuning.
    if (globalHistogram_[top] == 0.0f) return estimate;
    float cents = static_cast<float>(resolution_ * static_cast<float>(top) - 50.0);
    if (cents < kWrapBelow) cents += 100;
    estimate.cents = cents;
    estimate.frequency = static_cast<float>(440.0 * std::pow(2.0f, static_cast<float>(cents / 1200.0)));
    return estimate;
}

TuningFrequency::Estimate TuningFrequency::compute(std::span<const float> frequencies, std::span<const float> magnitudes) {
    if (frequencies.size() != magnitudes.size())
        throw std::invalid_argument("tuning: needs as many peak magnitudes as frequencies");
    if (magnitudes.empty()) return current();

    std::fill(frameHistogram_.begin(), frameHistogram_.end(), 0.0f);
    const int bins = static_cast<int>(frameHistogram_.size());
    // In three passes, so that the middle one, between the logarithms and the votes that
    // must be added in peak order, runs packed.
    octaves_.resize(magnitudes.size());
    votes_.resize(magnitudes.size());
    indices_.resize(magnitudes.size());
    std::size_t count = 0;
    for (std::size_t i = 0; i < magnitudes.size(); ++i) {
        if (frequencies[i] <= 0.0f) continue;
        octaves_[count] = static_cast<float>(std::log2(frequencies[i] / 440.0));
        votes_[count] = magnitudes[i];
        ++count;
    }
    histogramBins(octaves_.data(), count, resolution_, indices_.data());
    for (std::size_t i = 0; i < count; ++i) {
        int index = indices_[i];
        if (index == bins) index = 0;  // +50 cents is -50
        frameHistogram_[static_cast<std::size_t>(std::clamp(index, 0, bins - 1))] += votes_[i];
    }
    float energy = 0.0f;
    for (float m : magnitudes) energy += m * m;
    const float frameTuning = static_cast<float>(resolution_ * static_cast<float>(argmax(frameHistogram_)) - 50.0);
    int globalIndex = static_cast<int>((50.0 + frameTuning) / resolution_ + 0.5);
    if (globalIndex == bins) globalIndex = 0;
    globalHistogram_[static_cast<std::size_t>(std::clamp(globalIndex, 0, bins - 1))] += energy;
    return current();
}

}  // namespace korvani::dsp
