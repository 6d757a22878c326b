// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-FileCopyrightText: 2006-2021 Music Technology Group, Universitat Pompeu Fabra
// SPDX-License-Identifier: AGPL-3.0-or-later
//
// Follows Essentia's HPCP (src/algorithms/spectral/hpcp.cpp, AGPL-3.0) step by step so that
// its results match; the sample rate parameter, which it does not use, is left out.
#pragma once

#include <span>
#include <vector>

namespace korvani::dsp {

enum class HpcpWeight { None, Cosine, SquaredCosine };
enum class HpcpNormalization { None, UnitSum, UnitMax };

// The reference's defaults.
struct HpcpParams {
    int size = 12;                    // a positive multiple of 12; bin 0 is the reference pitch
    double referenceFrequency = 440;  // Hz, > 0
    int harmonics = 0;                // >= 0; 0: each peak counts only as a fundamental
    bool bandPreset = true;
    double bandSplitFrequency = 500;  // Hz, with bandPreset at least 200 Hz inside both bounds
    double minFrequency = 40;         // Hz, > 0
    double maxFrequency = 5000;       // Hz, at least minFrequency + 200
    HpcpWeight weightType = HpcpWeight::SquaredCosine;
    bool nonLinear = false;  // only with UnitMax normalisation
    double windowSize = 1;   // semitones, (0, 12], spanning at least one bin (>= 12 / size)
    bool maxShifted = false;
    HpcpNormalization normalized = HpcpNormalization::UnitMax;
};

// Harmonic pitch class profile (E. Gómez, "Tonal description of polyphonic audio for
// music content processing", INFORMS Journal on Computing 18(3), 2006): each spectral
// peak adds its squared magnitude to the pitch-class bins within a window around its
// pitch, weighted by distance, and optionally also as a harmonic of lower fundamentals.
// With bandPreset the bands below and above bandSplitFrequency are normalised apart, so
// bass and treble weigh alike.
//
// Throws std::invalid_argument for parameters outside their ranges and, from compute(), for
// peak lists of different lengths.
class Hpcp {
public:
    explicit Hpcp(const HpcpParams& params);

    void compute(std::span<const float> frequencies, std::span<const float> magnitudes, std::vector<float>& hpcp) const;

    int size() const { return params_.size; }

private:
    struct HarmonicPeak {
        float semitone;
        float strength;
        double toFundamental = 0;  // 2^(-semitone / 12), the same for every peak
    };

    void addContribution(float frequency, float magnitude, std::vector<float>& hpcp) const;
    void addWeighted(float frequency, float magnitude, std::vector<float>& hpcp, float harmonicWeight) const;
    void addNearest(float frequency, float magnitude, std::vector<float>& hpcp, float harmonicWeight) const;

    HpcpParams params_;
    float reference_;
    float windowSize_;
    std::vector<HarmonicPeak> harmonicPeaks_;
};

}  // namespace korvani::dsp
