// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "core/audio/musical_length.h"

#include "core/base/rounding.h"

#include <algorithm>
#include <cmath>

namespace korvani {
namespace {

// Measures the audio from the start sample to the end in seconds, beats and bars, compares it with
// the standard bar counts, and cuts it into bar-aligned preview slices. The slicing calls
// musicalLength() first, so input refused there yields no slices. Both use the same tolerance, so
// a last bar that is a hair short is treated alike.
constexpr int kStandardBars[] = {1, 2, 4, 8, 16, 32};
constexpr int kMaxSegments = 64;

bool isWhole(double value) { return std::isfinite(value) && std::floor(value) == value; }

// 2 ms, but never less than one frame.
double tolerance(double rate) { return std::max(1.0, rate * 0.002); }

}  // namespace

std::optional<MusicalLength> musicalLength(double totalSamples, double start, double rate,
                                           double bpm, double beatsPerBar) {
    if (!isWhole(totalSamples) || !isWhole(start)) return std::nullopt;
    if (totalSamples <= 0 || start < 0 || start >= totalSamples) return std::nullopt;
    // Written as negated comparisons so that NaN, which fails every comparison, is refused too.
    if (!(rate > 0) || !(bpm > 0) || !(beatsPerBar > 0)) return std::nullopt;

    MusicalLength length;
    const double samples = totalSamples - start;
    length.samples = static_cast<std::int64_t>(samples);
    length.seconds = samples / rate;
    // For example, 352800 samples at 44100 Hz and 120 BPM are 8 seconds, 16 beats and, in 4/4, 4
    // bars.
    length.beats = length.seconds * bpm / 60;
    length.bars = length.beats / beatsPerBar;

    // A candidate replaces the held one only when strictly closer: ties keep the shorter.
    int nearest = kStandardBars[0];
    for (const int candidate : kStandardBars) {
        if (std::fabs(length.bars - candidate) < std::fabs(length.bars - nearest)) nearest = candidate;
    }
    // The exact length of the nearest standard loop in frames, left unrounded. A positive
    // deviation means the audio is too long, a negative one too short.
    const double target = nearest * beatsPerBar * rate * 60 / bpm;
    length.deviationSamples = samples - target;
    length.deviationMs = length.deviationSamples / rate * 1000;

    const bool close = std::fabs(length.bars - nearest) <= 0.25;
    if (close) length.nearestBars = nearest;
    // The tolerance is in frames, about 88 at 44100 Hz, and so far stricter than the quarter bar
    // above at usual tempos.
    length.perfect = close && std::fabs(length.deviationSamples) <= tolerance(rate);
    return length;
}

std::vector<LoopPreviewSegment> loopPreviewSegments(double totalSamples, double start,
                                                    double rate, double bpm,
                                                    double beatsPerBar) {
    const auto length = musicalLength(totalSamples, start, rate, bpm, beatsPerBar);
    if (!length) return {};

    const double framesPerBar = beatsPerBar * rate * 60 / bpm;
    // A last bar that misses its end by no more than 2 ms still counts.
    const double completeBars =
        std::floor((static_cast<double>(length->samples) + tolerance(rate)) / framesPerBar);
    if (!(completeBars >= 1)) return {};

    // One slice size serves the whole track, and bars that do not fill a slice are dropped: 7
    // complete bars give one slice of 4.
    const int segmentBars = completeBars >= 4 ? 4 : (completeBars >= 2 ? 2 : 1);
    // The limit is applied while the value is still a double, so a huge bar count cannot overflow
    // the int.
    const int count = static_cast<int>(
        std::min<double>(kMaxSegments, std::floor(completeBars / segmentBars)));

    const auto total = static_cast<std::int64_t>(totalSamples);
    std::vector<LoopPreviewSegment> segments;
    segments.reserve(static_cast<std::size_t>(count));
    for (int index = 0; index < count; ++index) {
        LoopPreviewSegment segment;
        segment.firstBar = index * segmentBars + 1;
        segment.lastBar = (index + 1) * segmentBars;
        segment.bars = segmentBars;
        // Each bound is computed from the track start, not from the previous slice, so rounding
        // errors do not add up. A slice's end and the next one's start come from the same product
        // and meet without gap or overlap.
        segment.startSample = roundHalfUpToInt(start + index * segmentBars * framesPerBar);
        segment.endSample = std::min(
            total, roundHalfUpToInt(start + (index + 1) * segmentBars * framesPerBar));
        // Bars shorter than a frame can round both bounds to the same sample. Such a slice is
        // skipped, and the index counts only the kept ones.
        if (segment.endSample <= segment.startSample) continue;
        segment.index = static_cast<int>(segments.size());
        segments.push_back(segment);
    }
    return segments;
}

}  // namespace korvani
