#pragma once

#include "core/base/result.h"

#include <span>
#include <vector>

namespace korvani::dsp {

// Essentia's default.
struct TuningFrequencyParams {
    double resolution = 1;  // cents per histogram bin
};

// Running tuning estimate from spectral peaks (E. Gómez, "Key estimation from polyphonic
// audio", MIREX 2005): each frame's peaks vote, by magnitude, for their deviation from
// the nearest tempered pitch; the winning deviation of the frame adds the frame's peak
// energy to a global histogram whose maximum is the estimate so far. Feed frames in order;
// every call returns the estimate after that frame.
class TuningFrequency {
public:
    // Fails for a non-positive resolution or one above 100 cents.
    static Result<TuningFrequency> create(const TuningFrequencyParams& params);

    struct Estimate {
        float frequency = 440;  // Hz
        float cents = 0;        // from 440 Hz, between -35 and +65
    };

    // Fails when the peak lists differ in length. A frame without peaks repeats the
    // previous estimate.
    Result<Estimate> compute(std::span<const float> frequencies, std::span<const float> magnitudes);

private:
    explicit TuningFrequency(float resolution);
    Estimate current() const;

    float resolution_;
    std::vector<float> frameHistogram_;
    std::vector<float> globalHistogram_;
};

}  // namespace korvani::dsp
