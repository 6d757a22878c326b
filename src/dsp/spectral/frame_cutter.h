// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-FileCopyrightText: 2006-2021 Music Technology Group, Universitat Pompeu Fabra
// SPDX-License-Identifier: AGPL-3.0-or-later
//
// Follows Essentia's FrameCutter (src/algorithms/standard/framecutter.cpp, AGPL-3.0) so that
// frame positions match; it cuts a signal held in memory instead of a stream.
#pragma once

#include <span>
#include <vector>

namespace korvani::dsp {

struct FrameCutterParams {
    int frameSize = 1024;  // >= 1
    int hopSize = 512;     // >= 1
    // false: the first frame is centred on sample 0 (left zero padding), and the last frame
    // is the first whose centre reaches the end of the signal.
    bool startFromZero = false;
    // With startFromZero: go on until a frame starts at or after the end.
    bool lastFrameToEndOfFile = false;
    // [0, 1]: frames holding fewer real samples than this share of frameSize end the cutting.
    double validFrameThresholdRatio = 0.0;
};

// Cuts a whole signal into frames the way the reference library does, so frame positions
// (and therefore every per-frame feature) line up with it. Throws std::invalid_argument for
// parameters outside their ranges.
class FrameCutter {
public:
    FrameCutter(std::span<const float> signal, const FrameCutterParams& params);

    // Fills `frame` with the next frame and returns true, or returns false after the last.
    bool next(std::vector<float>& frame);
    // The same without a copy where it can: `frame` views the signal when the frame lies
    // within it, else `padded` holds it with its zeros.
    bool next(std::span<const float>& frame, std::vector<float>& padded);

    // Index of the first sample of the frame last returned by next() (negative when it
    // starts before the signal).
    long long lastFrameStart() const { return lastStart_; }

    const FrameCutterParams& params() const { return params_; }

private:
    friend long long frameCount(long long length, const FrameCutterParams& params);

    // Where the next frame starts and how many of its samples are real, or false at the end.
    bool advance(long long& start, int& filled);

    std::span<const float> signal_;
    long long length_;
    FrameCutterParams params_;
    long long startIndex_;
    long long lastStart_ = 0;
    int validThreshold_;
    bool done_ = false;
};

// Number of frames FrameCutter yields for `length` samples (for progress and reserving).
long long frameCount(long long length, const FrameCutterParams& params);

}  // namespace korvani::dsp
