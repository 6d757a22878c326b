#include "dsp/tonal/key_extractor.h"

#include "dsp/spectral/frame_cutter.h"
#include "dsp/spectral/spectrum.h"
#include "dsp/tonal/spectral_peaks.h"
#include "dsp/tonal/spectral_whitening.h"

namespace korvani::dsp {
namespace {

HpcpParams hpcpParams(const KeyExtractorParams& p) {
    HpcpParams h;
    h.bandPreset = false;
    h.harmonics = 4;
    h.maxFrequency = p.maxFrequency;
    h.minFrequency = p.minFrequency;
    h.nonLinear = false;
    h.normalized = HpcpNormalization::None;
    h.referenceFrequency = p.tuningFrequency;
    h.sampleRate = p.sampleRate;
    h.size = p.hpcpSize;
    h.weightType = p.weightType;
    h.windowSize = 1.0;
    h.maxShifted = false;
    return h;
}

SpectralPeaksParams peaksParams(const KeyExtractorParams& p) {
    SpectralPeaksParams s;
    s.orderBy = PeakOrder::Magnitude;
    s.magnitudeThreshold = p.spectralPeaksThreshold;
    s.minFrequency = p.minFrequency;
    s.maxFrequency = p.maxFrequency;
    s.maxPeaks = p.maximumSpectralPeaks;
    s.sampleRate = p.sampleRate;
    return s;
}

}  // namespace

Result<KeyExtractor> KeyExtractor::create(const KeyExtractorParams& params) {
    if (params.frameSize < 2 || params.hopSize < 1)
        return Result<KeyExtractor>::failure(QStringLiteral("KeyExtractor: frameSize and hopSize must be positive"));
    if (!(params.pcpThreshold >= 0 && params.pcpThreshold <= 1))
        return Result<KeyExtractor>::failure(QStringLiteral("KeyExtractor: pcpThreshold must lie between 0 and 1"));
    if (auto hpcp = Hpcp::create(hpcpParams(params)); !hpcp) return hpcp.error();
    if (auto peaks = SpectralPeaks::create(peaksParams(params)); !peaks) return peaks.error();
    if (auto key = Key::create({.profileType = params.profileType, .usePolyphony = false}); !key) return key.error();
    return KeyExtractor(params);
}

Result<std::vector<float>> KeyExtractor::pcp(std::span<const float> signal) const {
    using R = Result<std::vector<float>>;
    if (signal.empty()) return R::failure(QStringLiteral("KeyExtractor: empty input signal"));
    auto hpcp = Hpcp::create(hpcpParams(params_));
    auto peaks = SpectralPeaks::create(peaksParams(params_));
    if (!hpcp) return hpcp.error();
    if (!peaks) return peaks.error();
    const SpectralWhitening whitening({.maxFrequency = params_.maxFrequency, .sampleRate = params_.sampleRate});
    const Windowing windowing({.size = params_.frameSize, .type = params_.windowType});
    Spectrum spectrum(params_.frameSize);

    FrameCutter cutter(signal, {.frameSize = params_.frameSize, .hopSize = params_.hopSize});
    std::vector<float> frame, windowed, magnitudes, whitened;
    Peaks found;
    std::vector<std::vector<float>> frames;
    while (cutter.next(frame)) {
        windowing.apply(frame, windowed);
        spectrum.compute(windowed, magnitudes);
        if (Status s = peaks->compute(magnitudes, found); !s) return s.error();
        if (Status s = whitening.compute(magnitudes, found.frequencies, found.magnitudes, whitened); !s) return s.error();
        std::vector<float> values;
        if (Status s = hpcp->compute(found.frequencies, whitened, values); !s) return s.error();
        frames.push_back(std::move(values));
    }
    return averagePcp(frames, params_.pcpThreshold, params_.averageDetuningCorrection);
}

Result<KeyResult> KeyExtractor::key(std::span<const float> pcp, const QString& profileType) {
    auto key = Key::create({.profileType = profileType, .usePolyphony = false, .useThreeChords = false});
    if (!key) return key.error();
    return key->compute(pcp);
}

Result<KeyResult> KeyExtractor::compute(std::span<const float> signal) const {
    auto averaged = pcp(signal);
    if (!averaged) return averaged.error();
    return key(*averaged, params_.profileType);
}

}  // namespace korvani::dsp
