// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-FileCopyrightText: 2006-2021 Music Technology Group, Universitat Pompeu Fabra
// SPDX-License-Identifier: AGPL-3.0-or-later
//
// Follows Essentia's FrameCutter (src/algorithms/standard/framecutter.cpp, AGPL-3.0) so that
// frame positions match; it cuts a signal held in memory instead of a stream.
#include "dsp/spectral/frame_cutter.h"

#include "dsp/spectral/stop_check.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace korvani::dsp {
namespace {

// Returns its argument so that the constructor can validate inside the initializer list, before
// the start index and threshold are derived.
const FrameCutterParams& checked(const FrameCutterParams& params) {
    if (params.frameSize < 1 || params.hopSize < 1)
        throw std::invalid_argument("frame cutter: frame and hop size must be at least 1");
    // Written as a negated range test so that NaN, which fails every comparison, is refused too.
    if (!(params.validFrameThresholdRatio >= 0 && params.validFrameThresholdRatio <= 1))
        throw std::invalid_argument("frame cutter: the valid-frame share must lie between 0 and 1");
    return params;
}

}  // namespace

FrameCutter::FrameCutter(std::span<const float> signal, const FrameCutterParams& params)
    : signal_(signal),
      length_(static_cast<long long>(signal.size())),
      params_(checked(params)),
      startIndex_(params.startFromZero ? 0 : -((params.frameSize + 1) / 2)),
      validThreshold_(static_cast<int>(std::round(params.validFrameThresholdRatio * params.frameSize))) {}

bool FrameCutter::advance(long long& start, int& filled) {
    const long long length = length_;
    if (done_ || length == 0 || startIndex_ >= length) return false;
    throwIfStopped();  // every frame loop of the analysis runs through here

    const int size = params_.frameSize;
    filled = 0;
    if (startIndex_ < 0) filled = static_cast<int>(std::min<long long>(-startIndex_, size));
    const long long available = std::min<long long>(size, length - startIndex_) - filled;
    if (available > 0) filled += static_cast<int>(available);

    if (filled < validThreshold_) {
        done_ = true;
        return false;
    }
    if (startIndex_ + filled >= length && params_.startFromZero && !params_.lastFrameToEndOfFile) done_ = true;
    if (filled < size) {
        if (params_.startFromZero) {
            if (!params_.lastFrameToEndOfFile || startIndex_ >= length) done_ = true;
        } else if (startIndex_ + size / 2 >= length) {
            // A padded frame whose centre has reached the end is the last one.
            done_ = true;
        }
    }
    start = startIndex_;
    lastStart_ = startIndex_;
    startIndex_ += params_.hopSize;
    return true;
}

bool FrameCutter::next(std::span<const float>& frame, std::vector<float>& padded) {
    long long start = 0;
    int filled = 0;
    if (!advance(start, filled)) return false;
    const auto size = static_cast<std::size_t>(params_.frameSize);
    if (start >= 0 && start + params_.frameSize <= length_) {
        frame = signal_.subspan(static_cast<std::size_t>(start), size);
        return true;
    }
    // Zeros before the signal's start and after its end; the real samples in between.
    padded.resize(size);
    const long long lead = start < 0 ? std::min<long long>(-start, params_.frameSize) : 0;
    const long long real = std::max<long long>(0, std::min<long long>(params_.frameSize, length_ - start) - lead);
    std::fill_n(padded.begin(), lead, 0.0f);
    std::copy_n(signal_.begin() + (start + lead), real, padded.begin() + lead);
    std::fill(padded.begin() + lead + real, padded.end(), 0.0f);
    frame = padded;
    return true;
}

bool FrameCutter::next(std::vector<float>& frame) {
    std::span<const float> view;
    if (!next(view, frame)) return false;
    if (view.data() != frame.data()) frame.assign(view.begin(), view.end());
    return true;
}

long long frameCount(long long length, const FrameCutterParams& params) {
    // Only positions are needed, so the cutter walks a signal it never reads.
    FrameCutter cutter(std::span<const float>(static_cast<const float*>(nullptr), 0), params);
    cutter.length_ = std::max<long long>(length, 0);
    long long start = 0;
    int filled = 0;
    long long count = 0;
    while (cutter.advance(start, filled)) ++count;
    return count;
}

}  // namespace korvani::dsp
