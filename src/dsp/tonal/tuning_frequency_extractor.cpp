// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-FileCopyrightText: 2006-2021 Music Technology Group, Universitat Pompeu Fabra
// SPDX-License-Identifier: AGPL-3.0-or-later
//
// Follows Essentia's TuningFrequencyExtractor
// (src/algorithms/extractor/tuningfrequencyextractor.cpp, AGPL-3.0) so that its results match.
#include "dsp/tonal/tuning_frequency_extractor.h"

#include "dsp/spectral/frame_cutter.h"
#include "dsp/spectral/fft.h"
#include "dsp/spectral/spectrum.h"
#include "dsp/spectral/windowing.h"
#include "dsp/tonal/spectral_peaks.h"
#include "dsp/tonal/tuning_frequency.h"

#include <stdexcept>

namespace korvani::dsp {

// Runs one pass over the signal that turns each frame into a running tuning estimate in Hz. The
// window writes straight into the FFT's input buffer, the lazy magnitude spectrum reads the
// transform, and the peaks found there vote in a single estimator. The FFT, spectrum, peak lists
// and estimator are shared by all frames, so the steps in the loop must keep their order.
std::vector<float> tuningFrequencyExtractor(std::span<const float> signal, const TuningFrequencyExtractorParams& params) {
    if (params.frameSize < 2 || params.hopSize < 1)
        throw std::invalid_argument("tuning extractor: needs frames of at least 2 samples and a hop of at least 1");
    // The cap does not bite at the default size: 4096 samples give 2049 bins, fewer than 10000. A
    // sample rate that isn't positive is rejected here.
    const SpectralPeaks peaks({.sampleRate = params.sampleRate,
                               .maxPeaks = 10000,
                               .maxFrequency = 5000,
                               .minFrequency = 40,
                               .magnitudeThreshold = 1e-05,
                               .orderBy = PeakOrder::Frequency});
    // Lives outside the loop because its global histogram accumulates over frames.
    TuningFrequency tuning({});
    const Windowing windowing({.size = params.frameSize, .type = WindowType::BlackmanHarris62});
    RealFft fft(params.frameSize);
    FrameCutter cutter(signal, {.frameSize = params.frameSize, .hopSize = params.hopSize});
    std::vector<float> padded, magnitudeStorage, values;
    values.reserve(static_cast<std::size_t>(frameCount(static_cast<long long>(signal.size()), {.frameSize = params.frameSize,
                                                                                            .hopSize = params.hopSize})));
    MagnitudeSpectrum magnitudes(fft, magnitudeStorage);
    std::span<const float> frame;
    Peaks found;
    while (cutter.next(frame, padded)) {
        windowing.apply(frame, fft.input());
        fft.transform();
        // Bins are worked out on demand, so those of the previous frame must be forgotten after
        // each transform.
        magnitudes.reset();
        peaks.compute(magnitudes, found);
        // A frame without peaks still adds a value: the previous estimate, or 440 Hz at the start.
        values.push_back(tuning.compute(found.frequencies, found.magnitudes).frequency);
    }
    return values;
}

}  // namespace korvani::dsp
