#include "dsp/tonal/section_chroma.h"

#include "dsp/spectral/frame_cutter.h"
#include "dsp/spectral/spectrum.h"
#include "dsp/spectral/windowing.h"
#include "dsp/tonal/hpcp.h"
#include "dsp/tonal/spectral_peaks.h"

namespace korvani::dsp {
namespace {

constexpr int kFrameSize = 4096;
constexpr int kBinOfC = 3;  // bins count from A: A, A#, B, C, ...

}  // namespace

Result<std::optional<Chroma>> sectionChroma(std::span<const float> samples, double referenceFrequency) {
    auto peaks = SpectralPeaks::create({.sampleRate = 44100,
                                        .maxPeaks = 60,
                                        .maxFrequency = 3500,
                                        .minFrequency = 25,
                                        .magnitudeThreshold = 0.0001,
                                        .orderBy = PeakOrder::Magnitude});
    if (!peaks) return peaks.error();
    auto hpcp = Hpcp::create({.size = 12,
                              .referenceFrequency = referenceFrequency,
                              .harmonics = 0,
                              .bandPreset = true,
                              .bandSplitFrequency = 500,
                              .minFrequency = 25,
                              .maxFrequency = 3500,
                              .weightType = HpcpWeight::Cosine,
                              .nonLinear = false,
                              .windowSize = 1,
                              .sampleRate = 44100,
                              .maxShifted = false,
                              .normalized = HpcpNormalization::UnitMax});
    if (!hpcp) return hpcp.error();

    const Windowing windowing({.size = kFrameSize, .type = WindowType::BlackmanHarris62, .zeroPadding = 0,
                               .zeroPhase = true, .normalized = true});
    Spectrum spectrum(kFrameSize);
    FrameCutter cutter(samples, {.frameSize = kFrameSize, .hopSize = kFrameSize});
    std::vector<float> frame, windowed, magnitudes, values;
    Peaks found;
    Chroma sum{};
    int frames = 0;
    while (cutter.next(frame)) {
        windowing.apply(frame, windowed);
        spectrum.compute(windowed, magnitudes);
        if (Status s = peaks->compute(magnitudes, found); !s) return s.error();
        if (Status s = hpcp->compute(found.frequencies, found.magnitudes, values); !s) return s.error();
        for (int b = 0; b < 12; ++b) sum[(b + 12 - kBinOfC) % 12] += values[b];
        ++frames;
    }
    if (frames == 0) return std::optional<Chroma>();
    for (double& v : sum) v /= frames;
    return std::optional<Chroma>(sum);
}

}  // namespace korvani::dsp
