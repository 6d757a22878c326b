#include "dsp/tonal/tuning_frequency_extractor.h"

#include "dsp/spectral/frame_cutter.h"
#include "dsp/spectral/spectrum.h"
#include "dsp/spectral/windowing.h"
#include "dsp/tonal/spectral_peaks.h"
#include "dsp/tonal/tuning_frequency.h"

namespace korvani::dsp {

Result<std::vector<float>> tuningFrequencyExtractor(std::span<const float> signal,
                                                    const TuningFrequencyExtractorParams& params) {
    using R = Result<std::vector<float>>;
    if (params.frameSize < 2 || params.hopSize < 1)
        return R::failure(QStringLiteral("TuningFrequencyExtractor: frameSize and hopSize must be positive"));
    auto peaks = SpectralPeaks::create({.sampleRate = params.sampleRate,
                                        .maxPeaks = 10000,
                                        .maxFrequency = 5000,
                                        .minFrequency = 40,
                                        .magnitudeThreshold = 1e-05,
                                        .orderBy = PeakOrder::Frequency});
    if (!peaks) return peaks.error();
    auto tuning = TuningFrequency::create({});
    if (!tuning) return tuning.error();

    const Windowing windowing({.size = params.frameSize, .type = WindowType::BlackmanHarris62});
    Spectrum spectrum(params.frameSize);
    FrameCutter cutter(signal, {.frameSize = params.frameSize, .hopSize = params.hopSize});
    std::vector<float> frame, windowed, magnitudes, values;
    Peaks found;
    while (cutter.next(frame)) {
        windowing.apply(frame, windowed);
        spectrum.compute(windowed, magnitudes);
        if (Status s = peaks->compute(magnitudes, found); !s) return s.error();
        auto estimate = tuning.value().compute(found.frequencies, found.magnitudes);
        if (!estimate) return estimate.error();
        values.push_back(estimate->frequency);
    }
    return values;
}

}  // namespace korvani::dsp
