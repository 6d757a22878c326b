#include "dsp/tonal/tuning_frequency.h"

#include <algorithm>
#include <cmath>

namespace korvani::dsp {
namespace {

// An estimate below this many cents is read a semitone up, so that -50 and +50 (the same
// tuning) are not told apart by noise.
constexpr float kWrapBelow = -35;

}  // namespace

Result<TuningFrequency> TuningFrequency::create(const TuningFrequencyParams& params) {
    if (!(params.resolution > 0) || params.resolution > 100)
        return Result<TuningFrequency>::failure(QStringLiteral("TuningFrequency: resolution must lie in (0, 100] cents"));
    return TuningFrequency(static_cast<float>(params.resolution));
}

TuningFrequency::TuningFrequency(float resolution)
    : resolution_(resolution),
      frameHistogram_(static_cast<std::size_t>(100.0 / resolution), 0.0f),
      globalHistogram_(frameHistogram_.size(), 0.0f) {}

TuningFrequency::Estimate TuningFrequency::current() const {
    const auto top = std::max_element(globalHistogram_.begin(), globalHistogram_.end());
    Estimate estimate;
    // Nothing heard yet: assume standard tuning.
    if (*top == 0.0f) return estimate;
    float cents = static_cast<float>(resolution_ * static_cast<float>(top - globalHistogram_.begin()) - 50.0);
    if (cents < kWrapBelow) cents += 100;
    estimate.cents = cents;
    estimate.frequency = static_cast<float>(440.0 * std::pow(2.0f, static_cast<float>(cents / 1200.0)));
    return estimate;
}

Result<TuningFrequency::Estimate> TuningFrequency::compute(std::span<const float> frequencies,
                                                           std::span<const float> magnitudes) {
    if (frequencies.size() != magnitudes.size())
        return Result<Estimate>::failure(
            QStringLiteral("TuningFrequency: Frequency and magnitude vector have different size"));
    if (magnitudes.empty()) return current();

    std::fill(frameHistogram_.begin(), frameHistogram_.end(), 0.0f);
    const int bins = static_cast<int>(frameHistogram_.size());
    for (std::size_t i = 0; i < magnitudes.size(); ++i) {
        if (frequencies[i] <= 0.0f) continue;
        const float octave = static_cast<float>(std::log2(frequencies[i] / 440.0));
        const float note = octave * 12.0f;
        const float deviation = static_cast<float>(100.0 * (note - std::floor(note + 0.5)));
        int index = static_cast<int>((50.0 + deviation) / resolution_ + 0.5);
        if (index == bins) index = 0;  // +50 cents is -50
        frameHistogram_[static_cast<std::size_t>(std::clamp(index, 0, bins - 1))] += magnitudes[i];
    }
    float energy = 0.0f;
    for (float m : magnitudes) energy += m * m;
    const auto frameTop = std::max_element(frameHistogram_.begin(), frameHistogram_.end());
    const float frameTuning =
        static_cast<float>(resolution_ * static_cast<float>(frameTop - frameHistogram_.begin()) - 50.0);
    int globalIndex = static_cast<int>((50.0 + frameTuning) / resolution_ + 0.5);
    if (globalIndex == bins) globalIndex = 0;
    globalHistogram_[static_cast<std::size_t>(std::clamp(globalIndex, 0, bins - 1))] += energy;
    return current();
}

}  // namespace korvani::dsp
