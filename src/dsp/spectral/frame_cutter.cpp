// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-FileCopyrightText: 2006-2021 Music Technology Group, Universitat Pompeu Fabra
// SPDX-License-Identifier: AGPL-3.0-or-later
//
// Follows Essentia's FrameCutter (src/algorithms/standard/framecutter.cpp, AGPL-3.0) so that
// frame positions match; it cuts a signal held in memory instead of a stream.
#include "dsp/spectral/frame_cutter.h"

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

// Keeps only a view of `signal`, so the samples must outlive the cutter.
FrameCutter::FrameCutter(std::span<const float> signal, const FrameCutterParams& params)
    : signal_(signal),
      params_(checked(params)),
      startIndex_(params.startFromZero ? 0 : -((params.frameSize + 1) / 2)),
      validThreshold_(static_cast<int>(std::round(params.validFrameThresholdRatio * params.frameSize))) {}

bool FrameCutter::next(std::vector<float>& frame) {
    const long long length = static_cast<long long>(signal_.size());
    if (done_ || length == 0 || startIndex_ >= length) return false;

    const int size = params_.frameSize;
    frame.assign(static_cast<size_t>(size), 0.0f);
    int filled = 0;
    // Leading zeros count as filled, which makes `filled` the offset for both reading and writing:
    // a 1024 frame starting at -512 gets 512 zeros, then samples from index 0.
    if (startIndex_ < 0) filled = static_cast<int>(std::min<long long>(-startIndex_, size));
    const long long available = std::min<long long>(size, length - startIndex_) - filled;
    if (available > 0) {
        std::copy_n(signal_.begin() + (startIndex_ + filled), available, frame.begin() + filled);
        filled += static_cast<int>(available);
    }

    // `frame` is already overwritten here, while lastStart_ still refers to the previous frame.
    if (filled < validThreshold_) {
        done_ = true;
        return false;
    }
    // Even a full frame is the last once it touches the end: 1024 samples with frame 1024 and hop
    // 512 give one frame, or two with lastFrameToEndOfFile. Setting done_ only stops the next
    // call.
    if (startIndex_ + filled >= length && params_.startFromZero && !params_.lastFrameToEndOfFile) done_ = true;
    if (filled < size) {
        if (params_.startFromZero) {
            if (!params_.lastFrameToEndOfFile || startIndex_ >= length) done_ = true;
        } else if (startIndex_ + size / 2 >= length) {
            // A padded frame whose centre has reached the end is the last one.
            done_ = true;
        }
    }
    lastStart_ = startIndex_;
    startIndex_ += params_.hopSize;
    return true;
}

// Runs the real cutter over silence, since sample values never influence the count; this allocates
// `length` floats. With the default parameters, 1024 samples give starts -512, 0 and 512, so 3.
long long frameCount(long long length, const FrameCutterParams& params) {
    std::vector<float> silence(static_cast<size_t>(std::max<long long>(length, 0)));
    FrameCutter cutter(silence, params);
    std::vector<float> frame;
    long long count = 0;
    while (cutter.next(frame)) ++count;
    return count;
}

}  // namespace korvani::dsp
