#pragma once

#include "core/base/result.h"

#include <span>
#include <vector>

namespace korvani::dsp {

enum class HpcpWeight { None, Cosine, SquaredCosine };
enum class HpcpNormalization { None, UnitSum, UnitMax };

// Essentia's defaults.
struct HpcpParams {
    int size = 12;  // a multiple of 12; bin 0 is the reference pitch
    double referenceFrequency = 440;
    int harmonics = 0;  // 0: each peak counts only as a fundamental
    bool bandPreset = true;
    double bandSplitFrequency = 500;
    double minFrequency = 40;
    double maxFrequency = 5000;
    HpcpWeight weightType = HpcpWeight::SquaredCosine;
    bool nonLinear = false;
    double windowSize = 1;  // semitones
    double sampleRate = 44100;
    bool maxShifted = false;
    HpcpNormalization normalized = HpcpNormalization::UnitMax;
};

// Harmonic pitch class profile (E. Gómez, "Tonal description of polyphonic audio for
// music content processing", INFORMS Journal on Computing 18(3), 2006): each spectral
// peak adds its squared magnitude to the pitch-class bins within a window around its
// pitch, weighted by distance, and optionally also as a harmonic of lower fundamentals.
// With bandPreset the bands below and above bandSplitFrequency are normalised apart, so
// bass and treble weigh alike.
class Hpcp {
public:
    // Fails with the reference library's texts for sizes that are not multiples of 12, a
    // window narrower than one bin, or frequency bands closer than 200 Hz.
    static Result<Hpcp> create(const HpcpParams& params);

    // Fails when the peak lists differ in length.
    Status compute(std::span<const float> frequencies, std::span<const float> magnitudes, std::vector<float>& hpcp) const;

    int size() const { return params_.size; }

private:
    struct HarmonicPeak {
        float semitone;
        float strength;
    };

    explicit Hpcp(const HpcpParams& params);
    void addContribution(float frequency, float magnitude, std::vector<float>& hpcp) const;
    void addWeighted(float frequency, float magnitude, std::vector<float>& hpcp, float harmonicWeight) const;
    void addNearest(float frequency, float magnitude, std::vector<float>& hpcp, float harmonicWeight) const;

    HpcpParams params_;
    float reference_;
    float windowSize_;
    std::vector<HarmonicPeak> harmonicPeaks_;
};

}  // namespace korvani::dsp
