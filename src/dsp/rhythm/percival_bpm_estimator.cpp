// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-FileCopyrightText: 2006-2021 Music Technology Group, Universitat Pompeu Fabra
// SPDX-License-Identifier: AGPL-3.0-or-later
//
// Follows Essentia's PercivalBpmEstimator (src/algorithms/rhythm/percivalbpmestimator.cpp,
// AGPL-3.0) step by step so that its results match; a signal shorter than one frame gives 0
// instead of an error.
#include "dsp/rhythm/percival_bpm_estimator.h"

#include "dsp/rhythm/autocorrelation.h"
#include "dsp/rhythm/percival_enhance_harmonics.h"
#include "dsp/rhythm/percival_evaluate_pulse_trains.h"
#include "dsp/spectral/fft.h"
#include "dsp/spectral/peak_detection.h"
#include "dsp/spectral/stop_check.h"
#include "dsp/spectral/vector_math.h"
#include "dsp/spectral/windowing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <vector>

namespace korvani::dsp {
namespace {

// Low-pass of the onset strength signal: the 15-tap window design of scipy's firwin with its
// corner at 7 Hz of the onset strength rate.
constexpr std::array<float, 15> kLowPass = {0.00933978f, 0.01521148f, 0.03163891f, 0.05607187f, 0.08390299f,
                                            0.10948195f, 0.12742038f, 0.13386527f, 0.12742038f, 0.10948195f,
                                            0.08390299f, 0.05607187f, 0.03163891f, 0.01521148f, 0.00933978f};

// Onset strength: half-rectified L1 flux of log(1 + 1000·|X| / N) between successive frames
// (the first against silence), low-passed. Full frames only.
std::vector<float> onsetStrength(std::span<const float> signal, const PercivalParams& p) {
    std::vector<float> flux;
    const size_t size = static_cast<size_t>(p.frameSize);
    if (signal.size() < size) return flux;
    const Windowing window({.size = p.frameSize, .type = WindowType::Hamming, .zeroPhase = false, .normalized = false});
    RealFft fft(p.frameSize);
    const size_t bins = static_cast<size_t>(fft.bins());
    std::vector<float> magnitudes(bins), previous(bins, 0.0f);
    const float norm = static_cast<float>(1.0 / p.frameSize);
    const size_t frames = (signal.size() - size) / static_cast<size_t>(p.hopSize) + 1;
    flux.reserve(frames);
    for (size_t f = 0; f < frames; ++f) {
        throwIfStopped();
        window.apply(signal.subspan(f * static_cast<size_t>(p.hopSize), size), fft.input());
        fft.transform();
        fft.magnitudesOf(0, magnitudes);
        float sum = 0;
        for (size_t k = 0; k < bins; ++k) {
            float v = magnitudes[k] * norm;
            v = v * 1000.0f + 1.0f;
            v = std::log(std::max(v, 1e-30f));
            const float diff = v - previous[k];
            if (diff >= 0) sum += diff;
            previous[k] = v;
        }
        flux.push_back(sum);
    }

    // FIR, each output summed oldest term first like the reference's filter.
    std::vector<float> filtered(flux.size());
    const int taps = static_cast<int>(kLowPass.size());
    for (size_t n = 0; n < flux.size(); ++n) {
        float acc = 0;
        for (int k = taps - 1; k >= 0; --k)
            if (n >= static_cast<size_t>(k)) acc = kLowPass[static_cast<size_t>(k)] * flux[n - static_cast<size_t>(k)] + acc;
        filtered[n] = acc;
    }
    return filtered;
}

float sumRange(const std::vector<float>& a, float low, float high, float scale) {
    int from = static_cast<int>(std::round(low));
    int to = static_cast<int>(std::round(high));
    to = std::min(to, static_cast<int>(a.size()) - 1);
    from = std::max(from, 0);
    float sum = 0;
    for (int i = from; i <= to; ++i) sum += a[static_cast<size_t>(i)];
    return scale * sum;
}

}  // namespace

float percivalBpmEstimator(std::span<const float> signal, const PercivalParams& p) {
    if (p.frameSize < 2 || p.frameSizeOss < 2) throw std::invalid_argument("Percival tempo: frames need at least 2 values");
    if (p.hopSize < 1 || p.hopSizeOss < 1) throw std::invalid_argument("Percival tempo: hops must be at least 1");
    if (p.sampleRate < 1 || p.minBpm < 1 || p.minBpm >= p.maxBpm)
        throw std::invalid_argument("Percival tempo: needs a positive rate and 0 < minBpm < maxBpm");
    const float ossRate = static_cast<float>(p.sampleRate) / static_cast<float>(p.hopSize);
    const PeakDetection peakDetection({.range = static_cast<double>(p.frameSizeOss - 1),
                                       .maxPeaks = 10,
                                       .minPosition = static_cast<double>(static_cast<int>(ossRate * 60.0 / p.maxBpm)),
                                       .maxPosition = static_cast<double>(static_cast<int>(ossRate * 60.0 / p.minBpm)),
                                       .orderByAmplitude = true,
                                       .interpolate = true});

    const std::vector<float> oss = onsetStrength(signal, p);
    if (oss.empty()) return 0;

    // Tempo lag per window of the onset strength signal (windows from its start, the last one
    // zero-padded to reach the end).
    AutoCorrelation acf({.unbiased = false, .generalized = true, .frequencyDomainCompression = 0.5});
    std::vector<float> window(static_cast<size_t>(p.frameSizeOss)), correlation, positions;
    std::vector<DetectedPeak> peaks;
    std::vector<int> lags;
    const size_t frameSize = static_cast<size_t>(p.frameSizeOss);
    for (size_t start = 0;; start += static_cast<size_t>(p.hopSizeOss)) {
        throwIfStopped();
        const size_t available = std::min(frameSize, oss.size() - start);
        std::copy_n(oss.begin() + static_cast<long>(start), available, window.begin());
        std::fill(window.begin() + static_cast<long>(available), window.end(), 0.0f);
        acf.compute(window, correlation);
        percivalEnhanceHarmonics(correlation);
        peakDetection.compute(correlation, peaks);
        positions.clear();
        for (const DetectedPeak& peak : peaks) positions.push_back(peak.position);
        const int lag = percivalEvaluatePulseTrains(window, positions);
        if (lag > -1) lags.push_back(lag);
        if (start + frameSize >= oss.size()) break;
    }
    if (lags.empty()) return 0;

    // Sum a Gaussian (deviation 10 lags) at every chosen lag; the highest point wins.
    constexpr int kGaussianSize = 2000;
    std::vector<float> gaussian(kGaussianSize);
    const float mean = kGaussianSize / 2.0f;
    for (int i = 0; i < kGaussianSize; ++i) {
        const float term1 = static_cast<float>(1.0 / (10.0f * std::sqrt(2 * std::numbers::pi)));
        const float term2 = static_cast<float>(-2 * std::pow(10.0f, 2));
        gaussian[static_cast<size_t>(i)] = static_cast<float>(term1 * std::exp(std::pow(static_cast<float>(i) - mean, 2) / term2));
    }
    std::vector<float> accum(414, 0.0f);
    for (int lag : lags)
        for (size_t j = 0; j < accum.size(); ++j) {
            const long at = kGaussianSize / 2 - lag + static_cast<long>(j);
            if (at >= 0 && at < kGaussianSize) accum[j] += gaussian[static_cast<size_t>(at)];
        }
    const int selected = static_cast<int>(argmax(accum));
    const float bpm = static_cast<float>(ossRate * 60.0 / selected);

    // Octave decider: the authors' linear SVMs over the energy below the chosen lag, the
    // energy around half of it, and the tempo itself.
    constexpr float kTolerance = 10;
    const float total = sumRange(accum, 0, static_cast<float>(accum.size() - 1), 1.0f);
    float features[3] = {sumRange(accum, 0, static_cast<float>(selected) - kTolerance, 1.0f / total),
                         sumRange(accum, static_cast<float>(0.5 * selected - kTolerance),
                                  static_cast<float>(0.5 * selected + kTolerance), 1.0f / total),
                         bpm};
    // The authors' minimum of the second feature, 1.68126e-83, is 0 in single precision.
    constexpr float kMins[3] = {0.0321812f, 0.0f, 50.1745f};
    constexpr float kMaxs[3] = {0.863237f, 0.449184f, 208.807f};
    for (int i = 0; i < 3; ++i) features[i] = (features[i] - kMins[i]) / (kMaxs[i] - kMins[i]);
    auto svm = [&](float w0, float w1, float w2, float bias) {
        return bias + features[0] * w0 + features[1] * w1 + features[2] * w2;
    };
    const float svm51 = svm(-1.955100f, 0.434800f, -4.644200f, 3.289600f);
    const float svm52 = svm(-3.040800f, 2.759100f, -6.536700f, 3.081000f);
    const float svm12 = svm(-3.462400f, 3.439700f, -9.489700f, 1.629700f);
    float multiplier = 1;
    if (svm52 > 0 && svm12 > 0) multiplier = 2;
    if (svm51 <= 0 && svm52 <= 0) multiplier = 0.5f;
    return multiplier * bpm;
}

}  // namespace korvani::dsp
