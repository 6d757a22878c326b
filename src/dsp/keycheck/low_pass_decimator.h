// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later
//
// Our own design of a step in the signal path of I. Sha'ath, "Estimation of key in digital
// music recordings", MSc thesis, Birkbeck College, University of London, 2011. The filter is
// designed the way libKeyFinder (GPL-3.0-or-later) designs it, so the band energies agree.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace korvani::dsp::keycheck {

// The defaults are about the detector's at 44.1 kHz.
struct LowPassDecimatorParams {
    double sampleRate = 44100;  // Hz, > 0 and finite
    double cutoffHz = 1999.2;   // above 0 and below sampleRate / 2
    int order = 160;            // even, >= 2: the filter has order + 1 taps
    int factor = 10;            // >= 1: every factor-th filtered sample is kept
};

// Linear-phase FIR low-pass followed by keeping every `factor`-th sample, on a stream.
// Only the kept outputs are computed, so the cost per input sample is taps ÷ factor.
// The output is aligned with the input (the filter's delay is compensated): output k is
// the filtered signal at input frame k × factor, with zeros assumed before the first and
// after the last input sample. The filter is a Hamming-windowed ideal low-pass sampled on
// 2048 frequency bins, those at or below `cutoffHz` passing (its corner thus lies half a bin
// above the last of them), scaled to unit gain at 0 Hz. filterBlock() filters one block on its
// own, as the key detector does chunk by chunk. Throws std::invalid_argument for parameters
// outside their ranges.
class LowPassDecimator {
public:
    explicit LowPassDecimator(const LowPassDecimatorParams& params);

    // Filters `input` and appends every output whose inputs are all known to `out`.
    void push(std::span<const float> input, std::vector<float>& out);

    // Appends the outputs still held back for the samples after the end; push() must not
    // be called afterwards.
    void finish(std::vector<float>& out);

    // Filters `input` alone, with zeros before its first and after its last sample, and
    // appends the outputs at its frames 0, factor, 2 × factor, ... (ceiling of size ÷ factor
    // of them). Keeps no state: a block is filtered the same wherever it comes from.
    void filterBlock(std::span<const float> input, std::vector<float>& out) const;
    const std::vector<float>& taps() const { return taps_; }
    int factor() const { return factor_; }

private:
    void drain(std::int64_t availableEnd, std::vector<float>& out);

    std::vector<float> taps_;
    int factor_;
    int delay_;
    std::vector<float> history_;     // input from frame historyStart_ on
    std::int64_t historyStart_ = 0;
    std::int64_t inputFrames_ = 0;   // input frames pushed so far
    std::int64_t nextOutputAt_ = 0;  // input frame of the next output
};

}  // namespace korvani::dsp::keycheck
