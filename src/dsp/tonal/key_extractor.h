#pragma once

#include "core/base/result.h"
#include "dsp/spectral/windowing.h"
#include "dsp/tonal/hpcp.h"
#include "dsp/tonal/key.h"

#include <QString>

#include <span>
#include <vector>

namespace korvani::dsp {

// Essentia's defaults.
struct KeyExtractorParams {
    bool averageDetuningCorrection = true;
    int frameSize = 4096;
    int hopSize = 4096;
    int hpcpSize = 12;
    double maxFrequency = 3500;
    int maximumSpectralPeaks = 60;
    double minFrequency = 25;
    double pcpThreshold = 0.2;
    QString profileType = QStringLiteral("bgate");
    double sampleRate = 44100;
    double spectralPeaksThreshold = 0.0001;
    double tuningFrequency = 440;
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
class KeyExtractor {
public:
    // Fails for parameters any inner step rejects.
    static Result<KeyExtractor> create(const KeyExtractorParams& params);

    // The averaged PCP of `signal`. Fails for an empty signal.
    Result<std::vector<float>> pcp(std::span<const float> signal) const;

    // Key of an averaged PCP with the given profile.
    static Result<KeyResult> key(std::span<const float> pcp, const QString& profileType);

    // Both steps with the configured profile.
    Result<KeyResult> compute(std::span<const float> signal) const;

private:
    explicit KeyExtractor(const KeyExtractorParams& params) : params_(params) {}
    KeyExtractorParams params_;
};

}  // namespace korvani::dsp
