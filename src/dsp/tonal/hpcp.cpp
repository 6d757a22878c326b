// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-FileCopyrightText: 2006-2021 Music Technology Group, Universitat Pompeu Fabra
// SPDX-License-Identifier: AGPL-3.0-or-later
//
// Follows Essentia's HPCP (src/algorithms/spectral/hpcp.cpp, AGPL-3.0) step by step so that
// its results match; the sample rate parameter, which it does not use, is left out.
#include "dsp/tonal/hpcp.h"

#include "dsp/spectral/vector_math.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace korvani::dsp {
namespace {

// Folds spectral peaks into a circular octave profile whose bin 0 is the reference pitch. The
// constructor turns the harmonic count into a table of semitone offsets and strengths. compute()
// drops peaks outside the band and hands the rest to addContribution(), which walks that table and
// adds to bins through addWeighted() or addNearest(). The finished sums are then normalised, bent
// by the non-linear curve and rotated, in that order, since each step relies on the one before.
constexpr float kSemitonePrecision = 0.00001f;

const HpcpParams& checked(const HpcpParams& p) {
    auto fail = [](const char* text) { throw std::invalid_argument(text); };
    if (p.size < 12 || p.size % 12 != 0) fail("HPCP: needs 12, 24, 36 ... bins, a whole number per semitone");
    // The window is in semitones, so 0.5 at 36 bins covers 1.5 bins and passes, while 0.5 at 12
    // bins fails. Negated comparisons, here and below, also reject NaN.
    if (!(p.windowSize > 0 && p.windowSize <= 12) || p.windowSize * p.size / 12 < 1.0)
        fail("HPCP: the weighting window must cover at least one bin and at most an octave");
    if (!(p.referenceFrequency > 0)) fail("HPCP: the reference pitch must be above 0 Hz");
    if (p.harmonics < 0) fail("HPCP: the harmonic count cannot be negative");
    if (!(p.minFrequency > 0)) fail("HPCP: the band must start above 0 Hz");
    if (!(p.maxFrequency - p.minFrequency >= 200.0)) fail("HPCP: the band must span at least 200 Hz");
    if (p.bandPreset && !(p.bandSplitFrequency - p.minFrequency >= 200.0 && p.maxFrequency - p.bandSplitFrequency >= 200.0))
        fail("HPCP: the bass and treble bands must each span at least 200 Hz");
    // The sine in compute() rises only from 0 to 1; larger values would be folded back down.
    if (p.nonLinear && p.normalized != HpcpNormalization::UnitMax)
        fail("HPCP: the non-linear curve needs the profile scaled to a peak of 1");
    return p;
}

}  // namespace

Hpcp::Hpcp(const HpcpParams& params)
    : params_(checked(params)),
      reference_(static_cast<float>(params.referenceFrequency)),
      windowSize_(static_cast<float>(params.windowSize)) {
    // Where each harmonic falls within the octave of its fundamental, and how much it
    // counts: harmonics above the second octave count less; harmonics landing on the same
    // pitch class add up.
    for (int i = 0; i <= params_.harmonics; ++i) {
        float semitone = static_cast<float>(12.0 * std::log2(i + 1.0));
        // Taken before the loop below removes whole octaves. For i = 4 the semitone is 27.86, so
        // the weight is 1.16 and the strength 0.86.
        const double octaveWeight = std::max(1.0, (semitone / 12.0) * 0.5);
        while (semitone >= 12.0f - kSemitonePrecision) semitone -= 12.0f;
        // The tolerance absorbs rounding in the logarithm. With three harmonics, i = 0, 1 and 3
        // all land on semitone 0 and give it strength 3, while i = 2 lands on 7.02 with strength
        // 1.
        const auto same = std::find_if(harmonicPeaks_.begin(), harmonicPeaks_.end(), [&](const HarmonicPeak& h) {
            return h.semitone > semitone - kSemitonePrecision && h.semitone < semitone + kSemitonePrecision;
        });
        if (same == harmonicPeaks_.end())
            harmonicPeaks_.push_back({semitone, static_cast<float>(1.0 / octaveWeight)});
        else
            same->strength += static_cast<float>(1.0 / octaveWeight);
    }
    // Semitone 7.02 gives 2/3, so 660 Hz maps to 440 Hz and not 220 Hz; the octave is irrelevant
    // because bins wrap.
    for (HarmonicPeak& harmonic : harmonicPeaks_) harmonic.toFundamental = std::pow(2.0, -harmonic.semitone / 12.0);
}

void Hpcp::addWeighted(float frequency, float magnitude, std::vector<float>& hpcp, float harmonicWeight) const {
    const int size = static_cast<int>(hpcp.size());
    const float binsPerSemitone = static_cast<float>(size / 12);
    // May be negative: bins below the reference wrap around.
    const float bin = std::log2(frequency / reference_) * static_cast<float>(size);
    if (!std::isfinite(bin)) return;  // a peak that is no frequency (a spectrum that overflowed)
    // Whole bins within half a window on either side: with 36 bins, a window of 1 semitone and bin
    // 10.4, these are 9 to 11.
    const int left = static_cast<int>(std::ceil(bin - binsPerSemitone * windowSize_ / 2.0));
    const int right = static_cast<int>(std::floor(bin + binsPerSemitone * windowSize_ / 2.0));
    for (int i = left; i <= right; ++i) {
        // In semitones; divided by the window it stays within about 0.5, so the cosine falls from
        // 1 at the centre to 0 at the edges.
        const float distance = std::fabs(bin - static_cast<float>(i)) / binsPerSemitone;
        const float normalized = distance / windowSize_;
        float weight = 0.0f;
        if (params_.weightType == HpcpWeight::Cosine) {
            weight = static_cast<float>(std::cos(std::numbers::pi * normalized));
        } else if (params_.weightType == HpcpWeight::SquaredCosine) {
            weight = static_cast<float>(std::cos(std::numbers::pi * normalized));
            weight *= weight;
        }
        // The remainder keeps the sign in C++: -1 % 36 is -1, which becomes bin 35.
        int wrapped = i % size;
        if (wrapped < 0) wrapped += size;
        // Both factors are squared, so a harmonic strength of 3 counts nine times.
        hpcp[wrapped] += weight * (magnitude * magnitude) * harmonicWeight * harmonicWeight;
    }
}

void Hpcp::addNearest(float frequency, float magnitude, std::vector<float>& hpcp, float harmonicWeight) const {
    if (frequency <= 0) return;
    const int size = static_cast<int>(hpcp.size());
    const float octave = std::log2(frequency / reference_);
    // Converting an infinity or NaN to int would be undefined.
    if (!std::isfinite(octave)) return;
    // The remainder follows the rounding, so with 12 bins 11.6 rounds to 12 and wraps to bin 0.
    int bin = static_cast<int>(std::round(size * octave)) % size;
    if (bin < 0) bin += size;
    hpcp[bin] += magnitude * magnitude * harmonicWeight * harmonicWeight;
}

void Hpcp::addContribution(float frequency, float magnitude, std::vector<float>& hpcp) const {
    for (const HarmonicPeak& harmonic : harmonicPeaks_) {
        // The fundamental this peak would be a harmonic of (the first entry is the peak itself).
        const float fundamental = static_cast<float>(frequency * harmonic.toFundamental);
        if (params_.weightType == HpcpWeight::None)
            addNearest(fundamental, magnitude, hpcp, harmonic.strength);
        else
            addWeighted(fundamental, magnitude, hpcp, harmonic.strength);
    }
}

void Hpcp::compute(std::span<const float> frequencies, std::span<const float> magnitudes, std::vector<float>& hpcp) const {
    if (frequencies.size() != magnitudes.size())
        throw std::invalid_argument("HPCP: needs as many peak magnitudes as frequencies");
    const auto size = static_cast<std::size_t>(params_.size);
    hpcp.assign(size, 0.0f);
    std::vector<float> low;
    std::vector<float> high;
    if (params_.bandPreset) {
        low.assign(size, 0.0f);
        high.assign(size, 0.0f);
    }
    const float minFrequency = static_cast<float>(params_.minFrequency);
    const float maxFrequency = static_cast<float>(params_.maxFrequency);
    const float split = static_cast<float>(params_.bandSplitFrequency);
    for (std::size_t i = 0; i < frequencies.size(); ++i) {
        const float f = frequencies[i];
        // Both limits are included, and a NaN frequency is skipped.
        if (!(f >= minFrequency && f <= maxFrequency)) continue;
        if (params_.bandPreset)
            addContribution(f, magnitudes[i], f < split ? low : high);
        else
            addContribution(f, magnitudes[i], hpcp);
    }

    // Scaling each band on its own first keeps a loud bass from drowning the treble. Two peaks of
    // 1 may then add up to 2, which the shared normalisation below brings back to 1.
    if (params_.bandPreset) {
        if (params_.normalized == HpcpNormalization::UnitMax) {
            normalizeToMax(low);
            normalizeToMax(high);
        } else if (params_.normalized == HpcpNormalization::UnitSum) {
            normalizeToSum(low);
            normalizeToSum(high);
        }
        for (std::size_t i = 0; i < size; ++i) hpcp[i] = low[i] + high[i];
    }
    if (params_.normalized == HpcpNormalization::UnitMax)
        normalizeToMax(hpcp);
    else if (params_.normalized == HpcpNormalization::UnitSum)
        normalizeToSum(hpcp);

    if (params_.nonLinear) {
        // Pushes weak bins down and strong ones towards 1.
        for (float& v : hpcp) {
            v = static_cast<float>(std::sin(v * std::numbers::pi * 0.5));
            v *= v;
            // The extra factor reaches 1 at 0.6, so the curve has no jump. An input of 0.5 becomes
            // 0.5 after the squared sine and 0.35 here; 0.8 becomes 0.90 and skips this step.
            if (v < 0.6f) v *= v / 0.6f * v / 0.6f;
        }
    }
    // Moves the strongest bin to index 0, the first one on a tie, so positions no longer refer to
    // the reference pitch.
    if (params_.maxShifted) std::rotate(hpcp.begin(), hpcp.begin() + static_cast<std::ptrdiff_t>(argmax(hpcp)), hpcp.end());
}

}  // namespace korvani::dsp
