#pragma once

#include <span>
#include <vector>

namespace korvani::dsp {

struct FrameCutterParams {
    int frameSize = 1024;
    int hopSize = 512;
    // false: the first frame is centred on sample 0 (left zero padding), and the last frame
    // is the first whose centre reaches the end of the signal.
    bool startFromZero = false;
    bool lastFrameToEndOfFile = false;
    // Frames holding fewer real samples than this share of frameSize end the cutting.
    double validFrameThresholdRatio = 0.0;
};

// Cuts a whole signal into frames the way Essentia's standard FrameCutter does, so frame
// positions (and therefore every per-frame feature) line up with the reference library.
class FrameCutter {
public:
    FrameCutter(std::span<const float> signal, const FrameCutterParams& params);

    // Fills `frame` with the next frame and returns true, or returns false after the last.
    bool next(std::vector<float>& frame);

    // Index of the first sample of the frame last returned by next() (negative when it
    // starts before the signal).
    long long lastFrameStart() const { return lastStart_; }

private:
    std::span<const float> signal_;
    FrameCutterParams params_;
    long long startIndex_;
    long long lastStart_ = 0;
    int validThreshold_;
    bool done_ = false;
};

// Number of frames FrameCutter yields for `length` samples (for progress and reserving).
long long frameCount(long long length, const FrameCutterParams& params);

}  // namespace korvani::dsp
