// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later
//
// Our own design of the method in I. Sha'ath, "Estimation of key in digital music
// recordings", MSc thesis, Birkbeck College, University of London, 2011.
#pragma once

#include "dsp/keycheck/key_profiles.h"
#include "dsp/keycheck/log_frequency_spectrum.h"
#include "dsp/keycheck/low_pass_decimator.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace korvani::dsp::keycheck {

// Key of a recording fed in chunks, after Sha'ath: the channels are averaged, low-passed
// just above the highest band and decimated to a rate of about 4.4 kHz; frames of 16384 samples (hop 4096, Blackman)
// go through the log-frequency analysis; the band energies of all frames are summed over
// the whole stream and compared with the 24 key profiles. Memory stays constant whatever
// the length: only one frame of decimated audio is kept.
//
// Each chunk is low-passed on its own, with zeros at both ends, and the mono samples short of
// a whole decimation step wait in front of the next chunk (at the end they are dropped): so
// libKeyFinder fed the same chunks gives the same band energies, and where the chunks end
// matters. The decimated rate is kept in whole hertz, as libKeyFinder keeps it. The running
// estimate after each chunk only covers whole frames; finish() also analyses the tail,
// zero-padding the frames that start before the end.
class ProgressiveKeyDetector {
public:
    static constexpr int kFrameSize = 16384;
    static constexpr int kHopSize = kFrameSize / 4;
    static constexpr int kLowPassOrder = 160;

    // Whether a stream of this format can be analysed: at least one channel and a finite
    // rate high enough to hold the highest band (about 4.35 kHz).
    static bool accepts(double sampleRate, int channelCount);

    // Throws std::invalid_argument for a format accepts() refuses.
    ProgressiveKeyDetector(double sampleRate, int channelCount);

    // Appends one chunk of samples interleaved by frame. A chunk may end inside a frame; the
    // rest of that frame is expected at the start of the next chunk. Samples that are not finite
    // count as silence, so one damaged sample cannot void the whole estimate.
    void feed(std::span<const float> interleaved);

    // The key of everything analysed so far (kSilence before the first whole frame).
    int currentKey() const { return classifyKey(bands_); }

    // Analyses what is still buffered and gives the final key. Further feeds are ignored;
    // calling it again gives the same key.
    int finish();

    int decimationFactor() const { return lowPass_.factor(); }
    double analysisRate() const { return analysisRate_; }
    const BandVector& bands() const { return bands_; }
    std::int64_t analysedFrames() const { return analysedFrames_; }

private:
    void analyseWholeFrames();

    int channels_;
    int factor_;
    double analysisRate_;
    LowPassDecimator lowPass_;
    LogFrequencySpectrum spectrum_;
    std::vector<float> partialFrame_;  // the start of a frame split between chunks
    std::vector<float> mono_;
    std::vector<float> remainder_;     // mono samples short of a whole decimation step
    std::vector<float> block_;
    std::vector<float> decimated_;     // from the start of the next analysis frame on
    std::vector<float> paddedFrame_;
    BandVector bands_{};
    std::int64_t analysedFrames_ = 0;
    bool finished_ = false;
};

}  // namespace korvani::dsp::keycheck
