// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-FileCopyrightText: 2006-2021 Music Technology Group, Universitat Pompeu Fabra
// SPDX-License-Identifier: AGPL-3.0-or-later
//
// Follows Essentia's KeyExtractor (src/algorithms/extractor/keyextractor.cpp, AGPL-3.0) step by
// step so that its results match; the PCP is kept apart from the profile, so one PCP serves
// every profile.
#pragma once

#include "dsp/spectral/windowing.h"
#include "dsp/tonal/hpcp.h"
#include "dsp/tonal/key.h"
#include "dsp/tonal/spectral_peaks.h"
#include "dsp/tonal/spectral_whitening.h"

#include <span>
#include <vector>

namespace korvani::dsp {

// The reference's defaults, except for the hop and the PCP size, which are those of the
// analysis (the only user).
struct KeyExtractorParams {
    bool averageDetuningCorrection = true;
    int frameSize = 4096;                   // >= 2
    int hopSize = 2048;                     // >= 1
    int hpcpSize = 36;                      // a positive multiple of 12
    double maxFrequency = 3500;             // Hz, at least minFrequency + 200
    int maximumSpectralPeaks = 60;          // >= 1
    double minFrequency = 25;               // Hz, > 0
    double pcpThreshold = 0.2;              // [0, 1]
    KeyProfile profile = KeyProfile::Bgate;
    double sampleRate = 44100;              // > 0
    double spectralPeaksThreshold = 0.0001; // any; a spectral peak must exceed it
    double tuningFrequency = 440;           // Hz, > 0: the pitch of A
    HpcpWeight weightType = HpcpWeight::Cosine;
    WindowType windowType = WindowType::Hann;
};

// Key of a whole signal: frames (first centred on sample 0), window, magnitude spectrum,
// the 60 loudest peaks between 25 Hz and 3.5 kHz, whitened against the spectral envelope,
// an HPCP with four harmonics and no normalisation per frame, the mean HPCP gated and
// detuning-corrected (averagePcp), then Key without polyphony.
//
// The chroma part does not depend on the profile, so `pcp` is computed once and `key`
// run once per profile: the same result as separate runs at a third of the cost.
//
// Throws std::invalid_argument for parameters outside their ranges (those of the inner
// steps included) and, from pcp() and compute(), for an empty signal.
class KeyExtractor {
public:
    explicit KeyExtractor(const KeyExtractorParams& params);

    // The averaged PCP of `signal`.
    std::vector<float> pcp(std::span<const float> signal) const;

    // Key of an averaged PCP with the given profile.
    static KeyResult key(std::span<const float> pcp, KeyProfile profile);

    // Both steps with the configured profile.
    KeyResult compute(std::span<const float> signal) const;

private:
    KeyExtractorParams params_;
    Windowing windowing_;
    SpectralPeaks peaks_;
    SpectralWhitening whitening_;
    Hpcp hpcp_;
};

}  // namespace korvani::dsp
