// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-FileCopyrightText: 2006-2021 Music Technology Group, Universitat Pompeu Fabra
// SPDX-License-Identifier: AGPL-3.0-or-later
//
// Follows Essentia's MelBands with its default options (src/algorithms/spectral/melbands.cpp
// and triangularbands.cpp, AGPL-3.0) so that its results match; the triangles are built
// directly instead of through a general band algorithm.
#include "dsp/rhythm/mel_bands.h"

#include <cmath>
#include <stdexcept>

namespace korvani::dsp {
namespace {

// Evaluated in double and rounded to float on return; the constructor's edges and weights depend
// on that rounding. 700 Hz maps to about 781.2 mel.
float hzToMel(float hz) {
    return static_cast<float>(2595.0 * std::log10(hz / 700.0 + 1.0));
}

float melToHz(float mel) {
    return static_cast<float>(700.0 * (std::pow(10.0, mel / 2595.0) - 1.0));
}

}  // namespace

// Precomputes one normalised triangle per band as a first bin plus consecutive weights, so
// compute() needs no mel conversions.
MelBands::MelBands(const MelBandsParams& params) : inputSize_(params.inputSize) {
    if (params.inputSize < 2 || params.numberBands < 1)
        throw std::invalid_argument("mel bands: needs a spectrum of at least 2 bins and at least one band");
    if (!(params.sampleRate > 0)) throw std::invalid_argument("mel bands: the sample rate must be positive");
    if (!(params.lowFrequencyBound >= 0 && params.lowFrequencyBound < params.highFrequencyBound &&
          params.highFrequencyBound <= params.sampleRate / 2))
        throw std::invalid_argument("mel bands: the bands must lie between 0 Hz and the Nyquist frequency, low below high");
    const int count = params.numberBands;
    // Band edges evenly spaced on the mel scale, accumulated in single precision as the
    // reference does.
    std::vector<float> edges(static_cast<size_t>(count + 2));
    const float low = hzToMel(static_cast<float>(params.lowFrequencyBound));
    const float high = hzToMel(static_cast<float>(params.highFrequencyBound));
    // count triangles need count + 2 edges and therefore count + 1 steps. Band i rises from edge i
    // to i + 1 and falls to i + 2, so neighbours overlap by half.
    const float step = (high - low) / static_cast<float>(count + 1);
    float mel = low;
    for (float& edge : edges) {
        edge = melToHz(mel);
        mel += step;
    }

    // Bin 0 is 0 Hz and the last bin is Nyquist: 22050 / 1024, about 21.53 Hz, by default. At
    // least 2 bins are required to keep the divisor above zero.
    const float binHz = static_cast<float>((params.sampleRate / 2.0) / (params.inputSize - 1));
    bands_.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const float f0 = edges[static_cast<size_t>(i)];
        const float f1 = edges[static_cast<size_t>(i + 1)];
        const float f2 = edges[static_cast<size_t>(i + 2)];
        const float rise = hzToMel(f1) - hzToMel(f0);
        const float fall = hzToMel(f2) - hzToMel(f1);
        // Only bins inside the triangle are kept. With the default parameters band 0 spans 0 to
        // about 224.8 Hz, which gives bins 0 to 10 with the peak between bins 4 and 5.
        const int first = static_cast<int>(std::ceil(f0 / binHz));
        const int last = static_cast<int>(std::floor(f2 / binHz));
        Band& band = bands_[static_cast<size_t>(i)];
        band.first = first;
        float sum = 0;
        // The accumulated top edge can round past Nyquist, so the second test keeps every stored
        // weight on an existing bin; compute() relies on this for its indexing.
        for (int j = first; j <= last && j < params.inputSize; ++j) {
            const float f = static_cast<float>(j) * binHz;
            const float w = f < f1 ? (hzToMel(f) - hzToMel(f0)) / rise : (hzToMel(f2) - hzToMel(f)) / fall;
            band.weights.push_back(w);
            sum += w;
        }
        // A triangle narrower than the bin spacing may catch no bin at all. Its weights then stay
        // empty and its energy is 0, without a division by zero.
        if (sum != 0)
            for (float& w : band.weights) w /= sum;
    }
}

void MelBands::compute(std::span<const float> spectrum, std::vector<float>& bands) const {
    if (spectrum.size() != static_cast<size_t>(inputSize_))
        throw std::invalid_argument("mel bands: the spectrum does not have the configured size");
    // No clearing is needed, since each entry is overwritten below.
    bands.resize(bands_.size());
    for (size_t i = 0; i < bands_.size(); ++i) {
        const Band& band = bands_[i];
        float acc = 0;
        for (size_t k = 0; k < band.weights.size(); ++k) {
            const float m = spectrum[static_cast<size_t>(band.first) + k];
            acc += (m * m) * band.weights[k];
        }
        bands[i] = acc;
    }
}

}  // namespace korvani::dsp
