// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-FileCopyrightText: 2006-2021 Music Technology Group, Universitat Pompeu Fabra
// SPDX-License-Identifier: AGPL-3.0-or-later
//
// Follows Essentia's ERBBands (src/algorithms/spectral/erbbands.cpp, AGPL-3.0) so that its
// results match; magnitude weighting only, with the weights stored bin-major.
#include "dsp/rhythm/erb_bands.h"

#include "dsp/spectral/vector_math.h"

#include <cmath>
#include <complex>
#include <map>
#include <mutex>
#include <numbers>
#include <stdexcept>
#include <tuple>

namespace korvani::dsp {
namespace {

// These two constants set the ERB scale used below: the bandwidth at frequency f is f / kEarQ +
// kMinBandwidth, so 1000 Hz gives 107.9 + 24.7 = 132.6 Hz.
constexpr double kEarQ = 9.26449;
constexpr double kMinBandwidth = 24.7;

// Returns its argument so that the constructor can validate inside its first initializer. The
// range tests are written as negated comparisons because a NaN fails each comparison and is then
// rejected too, which also keeps NaN out of the cache key, where it would break the map's
// ordering.
const ErbBandsParams& checked(const ErbBandsParams& p) {
    if (p.inputSize < 2 || p.numberBands < 1)
        throw std::invalid_argument("ERB bands: needs a spectrum of at least 2 bins and at least one band");
    if (!(p.sampleRate > 0) || !(p.width > 0)) throw std::invalid_argument("ERB bands: rate and width must be positive");
    // A high bound exactly at Nyquist passes, but equal bounds do not. beatEmphasis() asks for 80
    // Hz up to half its rate, so a rate of 160 Hz or less ends here.
    if (!(p.lowFrequencyBound >= 0 && p.lowFrequencyBound < p.highFrequencyBound && p.highFrequencyBound <= p.sampleRate / 2))
        throw std::invalid_argument("ERB bands: the bands must lie between 0 Hz and the Nyquist frequency, low below high");
    return p;
}

// Evaluates each band's filter from its pole and zeros at the unit-circle point of each bin, in
// double precision, and narrows only the finished weight to float.
std::vector<float> designWeights(const ErbBandsParams& params) {
    using C = std::complex<double>;
    const int bands = params.numberBands;
    const int inputSize = params.inputSize;
    const double pi = std::numbers::pi;
    const double rate = params.sampleRate;
    const double bw = kEarQ * kMinBandwidth;

    // Centre frequencies spaced evenly on the ERB scale, highest first reversed into
    // ascending order.
    std::vector<double> centres(static_cast<size_t>(bands));
    // At i = bands the exponential cancels the high bound, so index 0 lands on the low bound; i =
    // 1 is already one step below the high bound, which is never a centre itself. With 40 bands
    // from 80 to 22050 Hz the top centre is about 19790 Hz.
    for (int i = 1; i <= bands; ++i) {
        centres[static_cast<size_t>(bands - i)] =
            -bw + std::exp(i * (-std::log(params.highFrequencyBound + bw) + std::log(params.lowFrequencyBound + bw)) / bands) *
                      (params.highFrequencyBound + bw);
    }

    // The bins run from 0 Hz to Nyquist inclusive: 1025 bins imply a 2048-point transform, and the
    // last bin sits at angle pi.
    const double fftSize = (inputSize - 1) * 2.0;
    std::vector<C> circle(static_cast<size_t>(inputSize));
    for (int j = 0; j < inputSize; ++j) circle[static_cast<size_t>(j)] = std::exp(C(0, 2.0 * pi * j / fftSize));

    const double sqrP = std::sqrt(3 + std::pow(2, 1.5));
    const double sqrM = std::sqrt(3 - std::pow(2, 1.5));
    const double t = 1.0 / rate;
    std::vector<float> weights(static_cast<size_t>(inputSize) * static_cast<size_t>(bands), 0.0f);
    for (int i = 0; i < bands; ++i) {
        const double cf = centres[static_cast<size_t>(i)];
        const double erb = params.width * (cf / kEarQ + kMinBandwidth);
        const double b = 1.019 * 2 * pi * erb;
        // b is positive, so the pole's radius is below 1 and its distance to a point on the circle
        // stays above zero, which keeps the negative power in the weight finite.
        const C pole = std::exp(-b / rate) * std::exp(C(0, 2 * pi * cf / rate));
        const double sinCf = std::sin(2 * cf * pi * t);
        const double cosCf = std::cos(2 * cf * pi * t);
        const double gtCos = 2 * t * cosCf / std::exp(b * t);
        const double gtSin = t * sinCf / std::exp(b * t);
        // Dividing by 2 and t reduces each zero to exp(-b * t) * (cosCf ± s * sinCf), with s being
        // sqrP or sqrM, so all four are real.
        const double zeros[4] = {(gtCos + 2 * sqrP * gtSin) / 2 / t, (gtCos - 2 * sqrP * gtSin) / 2 / t,
                                 (gtCos + 2 * sqrM * gtSin) / 2 / t, (gtCos - 2 * sqrM * gtSin) / 2 / t};
        const C g1 = -2.0 * std::exp(C(0, 4 * cf * pi * t)) * t;
        const C g2 = 2.0 * std::exp(C(-b * t, 2 * cf * pi * t)) * t;
        const C cxExp = std::exp(C(0, 4 * cf * pi * t));
        // g1 and g2 each carry a factor t, so the product of four sums carries t to the fourth,
        // which cancels the same power in the weight.
        const double gain = std::abs((g1 + g2 * (cosCf - sqrM * sinCf)) * (g1 + g2 * (cosCf + sqrM * sinCf)) *
                                     (g1 + g2 * (cosCf - sqrP * sinCf)) * (g1 + g2 * (cosCf + sqrP * sinCf)) /
                                     std::pow(-2.0 / std::exp(2 * b * t) - 2.0 * cxExp + 2.0 * (1.0 + cxExp) / std::exp(b * t), 4));
        for (int j = 0; j < inputSize; ++j) {
            const C u = circle[static_cast<size_t>(j)];
            const double w = std::pow(t, 4) / gain * std::abs(u - zeros[0]) * std::abs(u - zeros[1]) * std::abs(u - zeros[2]) *
                             std::abs(u - zeros[3]) * std::pow(std::abs((pole - u) * (pole - u)), -4.0);
            weights[static_cast<size_t>(j) * static_cast<size_t>(bands) + static_cast<size_t>(i)] = static_cast<float>(w);
        }
    }
    return weights;
}

// Never destroyed, like the FFT plans: a job abandoned at the program's end may still design
// filters during static teardown.
std::shared_ptr<const std::vector<float>> sharedWeights(const ErbBandsParams& p) {
    static auto* mutex = new std::mutex;
    static auto& designs =
        *new std::map<std::tuple<int, int, double, double, double, double>, std::shared_ptr<const std::vector<float>>>;
    // Held during the design as well, so threads asking for the same parameters at once design
    // them a single time while the others wait.
    std::lock_guard lock(*mutex);
    // The key must hold each parameter that designWeights() reads, or differing filters would
    // share one table. A new key starts as a null pointer; if the design throws, it stays null and
    // the next call tries again.
    auto& weights = designs[{p.inputSize, p.numberBands, p.sampleRate, p.lowFrequencyBound, p.highFrequencyBound, p.width}];
    if (!weights) weights = std::make_shared<const std::vector<float>>(designWeights(p));
    return weights;
}

}  // namespace

// bands_ is declared first in the class, so checked() runs before sharedWeights() can design or
// cache anything.
ErbBands::ErbBands(const ErbBandsParams& params)
    : bands_(checked(params).numberBands), inputSize_(params.inputSize), weights_(sharedWeights(params)) {}

KORVANI_VECTOR_CLONES void ErbBands::compute(std::span<const float> spectrum, std::vector<float>& bands) const {
    if (spectrum.size() != static_cast<size_t>(inputSize_))
        throw std::invalid_argument("ERB bands: the spectrum does not have the configured size");
    // Assigned after the size check, so a throw leaves the caller's bands untouched, and before
    // data() is taken, since assigning may reallocate.
    bands.assign(static_cast<size_t>(bands_), 0.0f);
    float* out = bands.data();
    const float* w = weights_->data();
    // w moves on by one row of bands_ weights per bin, matching the layout that designWeights()
    // writes.
    for (int j = 0; j < inputSize_; ++j, w += bands_) {
        const float s = spectrum[static_cast<size_t>(j)];
        for (int i = 0; i < bands_; ++i) out[i] += s * w[i];
    }
}

}  // namespace korvani::dsp
