// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-FileCopyrightText: 2006-2021 Music Technology Group, Universitat Pompeu Fabra
// SPDX-License-Identifier: AGPL-3.0-or-later
//
// Follows Essentia's KeyExtractor (src/algorithms/extractor/keyextractor.cpp, AGPL-3.0) step by
// step so that its results match; the PCP is kept apart from the profile, so one PCP serves
// every profile.
#include "dsp/tonal/key_extractor.h"

#include "dsp/spectral/frame_cutter.h"
#include "dsp/spectral/spectrum.h"

#include <stdexcept>

namespace korvani::dsp {
namespace {

// Turns a signal into one averaged pitch class profile and matches it against a key profile. The
// constructor checks the parameters and builds the steps that serve every frame, while pcp()
// creates the FFT, the frame cutter and the buffers anew on each call. pcp() collects one HPCP per
// frame and leaves gating and detuning correction to averagePcp(); key() needs only that result,
// so it is static.
const KeyExtractorParams& checked(const KeyExtractorParams& p) {
    if (p.frameSize < 2 || p.hopSize < 1)
        throw std::invalid_argument("key extractor: needs frames of at least 2 samples and a hop of at least 1");
    // Written as a negated range so that NaN, for which both comparisons are false, is rejected
    // too.
    if (!(p.pcpThreshold >= 0 && p.pcpThreshold <= 1))
        throw std::invalid_argument("key extractor: the PCP gate must lie between 0 and 1");
    return p;
}

// Without normalisation a frame with stronger peaks weighs more in the later mean.
// bandSplitFrequency keeps its default because bandPreset is off.
HpcpParams hpcpParams(const KeyExtractorParams& p) {
    return {.size = p.hpcpSize,
            .referenceFrequency = p.tuningFrequency,
            .harmonics = 4,
            .bandPreset = false,
            .minFrequency = p.minFrequency,
            .maxFrequency = p.maxFrequency,
            .weightType = p.weightType,
            .nonLinear = false,
            .windowSize = 1.0,
            .maxShifted = false,
            .normalized = HpcpNormalization::None};
}

SpectralPeaksParams peaksParams(const KeyExtractorParams& p) {
    return {.sampleRate = p.sampleRate,
            .maxPeaks = p.maximumSpectralPeaks,
            .maxFrequency = p.maxFrequency,
            .minFrequency = p.minFrequency,
            .magnitudeThreshold = p.spectralPeaksThreshold,
            .orderBy = PeakOrder::Magnitude};
}

}  // namespace

// params_ is declared first and so initialised first: checked() throws before another member is
// built from the sizes.
KeyExtractor::KeyExtractor(const KeyExtractorParams& params)
    : params_(checked(params)),
      windowing_({.size = params.frameSize, .type = params.windowType}),
      peaks_(peaksParams(params)),
      whitening_({.maxFrequency = params.maxFrequency, .sampleRate = params.sampleRate}),
      hpcp_(hpcpParams(params)) {
    // Checks the profile now rather than at the first key.
    Key({.profile = params.profile, .usePolyphony = false});
}

std::vector<float> KeyExtractor::pcp(std::span<const float> signal) const {
    if (signal.empty()) throw std::invalid_argument("key extractor: the signal is empty");
    RealFft fft(params_.frameSize);
    FrameCutter cutter(signal, {.frameSize = params_.frameSize, .hopSize = params_.hopSize});
    std::vector<float> padded, magnitudeStorage, whitened;
    MagnitudeSpectrum magnitudes(fft, magnitudeStorage);
    std::span<const float> frame;
    Peaks found;
    std::vector<std::vector<float>> frames;
    while (cutter.next(frame, padded)) {
        windowing_.apply(frame, fft.input());
        fft.transform();
        // The spectrum object is bound to the FFT once, before the loop, so it is reset after each
        // transform and before the peak search and the whitening read it.
        magnitudes.reset();
        peaks_.compute(magnitudes, found);
        whitening_.compute(magnitudes, found.frequencies, found.magnitudes, whitened);
        // Declared inside the loop because its storage is moved into frames at the end of each
        // pass.
        std::vector<float> values;
        hpcp_.compute(found.frequencies, whitened, values);
        frames.push_back(std::move(values));
    }
    // With 36 bins there are 3 per semitone: a mean peaking at bin 16 is turned down to 15, one
    // peaking at 17 up to 18.
    return averagePcp(frames, {.threshold = params_.pcpThreshold, .detuningCorrection = params_.averageDetuningCorrection});
}

// With polyphony off, Key takes the profile as it stands, so useThreeChords has no effect here.
KeyResult KeyExtractor::key(std::span<const float> pcp, KeyProfile profile) {
    return Key({.profile = profile, .usePolyphony = false, .useThreeChords = false}).compute(pcp);
}

KeyResult KeyExtractor::compute(std::span<const float> signal) const {
    return key(pcp(signal), params_.profile);
}

}  // namespace korvani::dsp
