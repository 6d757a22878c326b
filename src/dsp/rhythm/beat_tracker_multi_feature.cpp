// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-FileCopyrightText: 2006-2021 Music Technology Group, Universitat Pompeu Fabra
// SPDX-License-Identifier: AGPL-3.0-or-later
//
// Follows Essentia's BeatTrackerMultiFeature
// (src/algorithms/rhythm/beattrackermultifeature.cpp, AGPL-3.0) so that its results match;
// the noise its frame cutter adds to silent frames comes from a fixed seed here, so runs repeat.
#include "dsp/rhythm/beat_tracker_multi_feature.h"

#include "dsp/rhythm/beat_emphasis.h"
#include "dsp/rhythm/information_gain.h"
#include "dsp/rhythm/onset_detection.h"
#include "dsp/rhythm/tempo_tap_degara.h"
#include "dsp/rhythm/tempo_tap_max_agreement.h"
#include "dsp/spectral/fft.h"
#include "dsp/spectral/frame_cutter.h"
#include "dsp/spectral/windowing.h"

#include <cmath>
#include <complex>
#include <cstdint>

namespace korvani::dsp {
namespace {

constexpr double kRate = 44100;
constexpr int kSpectralFrame = 2048;
constexpr int kSpectralHop = 1024;
constexpr int kGlobalHop = 512;

struct SpectralOnsets {
    std::vector<float> complexDomain, rms, melFlux;
};

// The reference's frame cutter for these three functions replaces (near-)silent frames,
// mean square below 1e-10, with the frame plus uniform noise of amplitude 1e-10. That keeps
// the detection values of silence tiny but not zero, which the beat decoder's likelihoods
// notice. Its noise is randomly seeded; ours comes from a fixed seed, so runs repeat.
class SilenceNoise {
public:
    void fill(std::vector<float>& frame) {
        float energy = 0;
        for (float v : frame) energy += v * v;
        if (energy / static_cast<float>(frame.size()) >= 1e-10f) return;
        for (float& v : frame) {
            state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
            const float uniform = static_cast<float>(static_cast<double>(state_ >> 40) / 16777216.0);
            v += 1e-10f * (uniform * 2.0f - 1.0f);
        }
    }

private:
    std::uint64_t state_ = 0x853c49e6748fea9bULL;
};

// The three frame-wise functions share one pass of frames, window and FFT.
SpectralOnsets spectralOnsets(std::span<const float> signal) {
    SpectralOnsets out;
    const int bins = kSpectralFrame / 2 + 1;
    FrameCutter cutter(signal, {.frameSize = kSpectralFrame, .hopSize = kSpectralHop, .startFromZero = true});
    const Windowing window({.size = kSpectralFrame, .type = WindowType::Hann});
    RealFft fft(kSpectralFrame);
    OnsetDetection complexDomain({.method = OnsetMethod::Complex, .bins = bins});
    OnsetDetection rms({.method = OnsetMethod::Rms, .bins = bins});
    OnsetDetection melFlux({.method = OnsetMethod::MelFlux, .bins = bins});
    std::vector<float> frame, magnitudes(static_cast<size_t>(bins));
    SilenceNoise noise;
    while (cutter.next(frame)) {
        noise.fill(frame);
        window.apply(frame, fft.input());
        fft.transform();
        const std::span<const std::complex<float>> spectrum = fft.spectrum();
        fft.magnitudesOf(0, magnitudes);
        out.complexDomain.push_back(complexDomain.compute(spectrum, magnitudes));
        out.rms.push_back(rms.compute(spectrum, magnitudes));
        out.melFlux.push_back(melFlux.compute(spectrum, magnitudes));
    }
    return out;
}

}  // namespace

std::vector<std::vector<float>> beatCandidates(std::span<const float> signal, const BeatTrackerMultiFeatureParams& params) {
    const TempoTapDegara upsampled({.sampleRateOdf = static_cast<float>(kRate) / kSpectralHop,
                                    .resample = 2,
                                    .minTempo = params.minTempo,
                                    .maxTempo = params.maxTempo});
    const TempoTapDegara plain({.sampleRateOdf = static_cast<float>(kRate) / kGlobalHop,
                                .resample = 1,
                                .minTempo = params.minTempo,
                                .maxTempo = params.maxTempo});

    std::vector<std::vector<float>> candidates(5);
    {
        const SpectralOnsets onsets = spectralOnsets(signal);
        candidates[0] = upsampled.compute(onsets.complexDomain);
        candidates[1] = upsampled.compute(onsets.rms);
        candidates[2] = upsampled.compute(onsets.melFlux);
    }
    candidates[3] = plain.compute(beatEmphasis(signal, {.sampleRate = kRate, .frameSize = kSpectralFrame, .hopSize = kGlobalHop}));
    candidates[4] = plain.compute(informationGain(signal, {.sampleRate = kRate, .frameSize = kSpectralFrame, .hopSize = kGlobalHop}));

    return candidates;
}

BeatTrack beatTrackerMultiFeature(std::span<const float> signal, const BeatTrackerMultiFeatureParams& params) {
    MaxAgreement best = tempoTapMaxAgreement(beatCandidates(signal, params));
    return {std::move(best.ticks), best.confidence};
}

}  // namespace korvani::dsp
