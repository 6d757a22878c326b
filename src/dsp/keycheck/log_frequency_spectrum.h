// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later
//
// Our own design of the spectral analysis in I. Sha'ath, "Estimation of key in digital music
// recordings", MSc thesis, Birkbeck College, University of London, 2011, which takes its
// spectral kernel from J. C. Brown and M. S. Puckette, "An efficient algorithm for the
// calculation of a constant Q transform", JASA 92(5), 1992.
#pragma once

#include "dsp/keycheck/key_profiles.h"
#include "dsp/spectral/fft.h"

#include <span>
#include <vector>

namespace korvani::dsp::keycheck {

// The defaults are the detector's at 44.1 kHz (decimated by 10).
struct LogFrequencySpectrumParams {
    double sampleRate = 4410;  // Hz: bins must be narrower than the lowest semitone step, and
                               // the highest band's window must stay below Nyquist (accepts())
    int frameSize = 16384;     // >= 2
};

// Energies of the semitone bands of one frame, read from its FFT magnitudes through a
// direct spectral kernel: each band weighs the bins within a raised-cosine window centred on
// its frequency and 0.8 semitone-widths wide, normalised so that the weights sum to the
// band's frequency, which makes the result close to a constant-Q transform at a fraction of
// its cost. Throws std::invalid_argument for parameters accepts() refuses.
class LogFrequencySpectrum {
public:
    explicit LogFrequencySpectrum(const LogFrequencySpectrumParams& params);

    // Whether the frame can tell the two lowest semitones apart and the highest band's
    // window stays below the Nyquist frequency.
    static bool accepts(const LogFrequencySpectrumParams& params);

    int frameSize() const { return frameSize_; }

    // Windows `frame` (frameSize() samples, std::invalid_argument otherwise; Blackman),
    // transforms it and adds each band's energy to `bands`.
    void accumulate(std::span<const float> frame, BandVector& bands);

private:
    struct Band {
        int firstBin = 0;
        std::vector<float> weights;
    };

    int frameSize_;
    std::vector<Band> bands_;
    std::vector<float> window_;
    std::vector<float> windowed_;
    std::vector<float> magnitudes_;
    RealFft fft_;
};

}  // namespace korvani::dsp::keycheck
