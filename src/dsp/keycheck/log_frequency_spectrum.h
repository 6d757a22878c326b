#pragma once

#include "dsp/keycheck/key_profiles.h"
#include "dsp/spectral/fft.h"

#include <span>
#include <vector>

namespace korvani::dsp::keycheck {

// Energies of the semitone bands of one frame, read from its FFT magnitudes through a
// direct spectral kernel (Sha'ath 2011, after Brown's constant-Q transform): each band
// weighs the bins within a raised-cosine window centred on its frequency and 0.8
// semitone-widths wide, normalised so that the weights sum to the band's frequency, which
// makes the result close to a constant-Q transform at a fraction of its cost.
class LogFrequencySpectrum {
public:
    // valid() is false when the frame cannot tell the two lowest semitones apart or the
    // highest band's window reaches past Nyquist.
    LogFrequencySpectrum(double sampleRate, int frameSize);

    bool valid() const { return valid_; }
    int frameSize() const { return frameSize_; }

    // Windows `frame` (frameSize() samples, Blackman), transforms it and adds each band's
    // energy to `bands`.
    void accumulate(std::span<const float> frame, BandVector& bands);

private:
    struct Band {
        int firstBin = 0;
        std::vector<float> weights;
    };

    int frameSize_;
    bool valid_ = false;
    std::vector<Band> bands_;
    std::vector<float> window_;
    std::vector<float> windowed_;
    std::vector<float> magnitudes_;
    RealFft fft_;
};

}  // namespace korvani::dsp::keycheck
