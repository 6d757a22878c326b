#include "dsp/spectral/frame_cutter.h"

#include <algorithm>
#include <cmath>

namespace korvani::dsp {

FrameCutter::FrameCutter(std::span<const float> signal, const FrameCutterParams& params)
    : signal_(signal),
      params_(params),
      startIndex_(params.startFromZero ? 0 : -((params.frameSize + 1) / 2)),
      validThreshold_(static_cast<int>(std::round(params.validFrameThresholdRatio * params.frameSize))) {}

bool FrameCutter::next(std::vector<float>& frame) {
    const long long length = static_cast<long long>(signal_.size());
    if (done_ || length == 0 || startIndex_ >= length) return false;

    const int size = params_.frameSize;
    frame.assign(static_cast<size_t>(size), 0.0f);
    int filled = 0;
    if (startIndex_ < 0) filled = static_cast<int>(std::min<long long>(-startIndex_, size));
    const long long available = std::min<long long>(size, length - startIndex_) - filled;
    if (available > 0) {
        std::copy_n(signal_.begin() + (startIndex_ + filled), available, frame.begin() + filled);
        filled += static_cast<int>(available);
    }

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
    lastStart_ = startIndex_;
    startIndex_ += params_.hopSize;
    return true;
}

long long frameCount(long long length, const FrameCutterParams& params) {
    std::vector<float> silence(static_cast<size_t>(std::max<long long>(length, 0)));
    FrameCutter cutter(silence, params);
    std::vector<float> frame;
    long long count = 0;
    while (cutter.next(frame)) ++count;
    return count;
}

}  // namespace korvani::dsp
