#include "dsp/keycheck/log_frequency_spectrum.h"

#include <cmath>
#include <numbers>

namespace korvani::dsp::keycheck {
namespace {

constexpr double kKernelStretch = 0.8;  // window width in semitone-widths

}  // namespace

LogFrequencySpectrum::LogFrequencySpectrum(double sampleRate, int frameSize)
    : frameSize_(frameSize),
      window_(static_cast<std::size_t>(frameSize)),
      windowed_(static_cast<std::size_t>(frameSize)),
      magnitudes_(static_cast<std::size_t>(frameSize / 2 + 1)),
      fft_(frameSize) {
    const double binWidth = sampleRate / frameSize;
    if (!(binWidth < bandFrequency(1) - bandFrequency(0))) return;

    // Blackman, symmetric.
    const double last = frameSize - 1;
    for (int n = 0; n < frameSize; ++n) {
        const double phase = 2 * std::numbers::pi * n / last;
        window_[static_cast<std::size_t>(n)] = static_cast<float>(0.42 - 0.5 * std::cos(phase) + 0.08 * std::cos(2 * phase));
    }

    const double relativeWidth = kKernelStretch * (std::exp2(1.0 / kSemitones) - 1);
    bands_.resize(kBands);
    for (int b = 0; b < kBands; ++b) {
        const double centre = bandFrequency(b) / binWidth;  // in bins
        const double width = centre * relativeWidth;
        const double begin = centre - width / 2;
        Band& band = bands_[static_cast<std::size_t>(b)];
        band.firstBin = static_cast<int>(std::ceil(begin));
        const int lastBin = static_cast<int>(std::floor(begin + width));
        if (lastBin > frameSize / 2) return;
        std::vector<double> weights;
        double sum = 0;
        for (int bin = band.firstBin; bin <= lastBin; ++bin) {
            const double w = 1 - std::cos(2 * std::numbers::pi * (bin - begin) / width);
            weights.push_back(w);
            sum += w;
        }
        for (double w : weights) band.weights.push_back(static_cast<float>(w / sum * bandFrequency(b)));
    }
    valid_ = true;
}

void LogFrequencySpectrum::accumulate(std::span<const float> frame, BandVector& bands) {
    for (std::size_t n = 0; n < windowed_.size(); ++n) windowed_[n] = frame[n] * window_[n];
    fft_.magnitudes(windowed_, magnitudes_);
    for (int b = 0; b < kBands; ++b) {
        const Band& band = bands_[static_cast<std::size_t>(b)];
        double energy = 0;
        for (std::size_t j = 0; j < band.weights.size(); ++j)
            energy += static_cast<double>(magnitudes_[static_cast<std::size_t>(band.firstBin) + j]) * band.weights[j];
        bands[static_cast<std::size_t>(b)] += energy;
    }
}

}  // namespace korvani::dsp::keycheck
