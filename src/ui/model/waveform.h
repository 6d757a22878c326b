// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "core/audio/decoded_audio.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace korvani {

struct Track;

// What the waveform view shows, as numbers: the visible frames at a zoom, where the beats and
// the Sample 0 flag fall, what each column draws and what the wheel does. The view only draws.
namespace waveform {

inline constexpr double kZoomMax = 100;
inline constexpr int kGainMin = 1;
inline constexpr int kGainMax = 32;
// The narrowest span, in seconds.
inline constexpr double kNarrowestSeconds = 0.02;
// Where the focus sits, as a share of the width.
inline constexpr double kFocusAt = 0.35;
// Share of the height a full-scale column reaches above and below the centre.
inline constexpr double kColumnReach = 0.43;
// A column reads at most about this many samples of its bucket, whatever the zoom.
inline constexpr std::int64_t kColumnReads = 200;
inline constexpr std::int64_t kBeatLimit = 100000;
// The "SAMPLE 0" flag: its box, the text's inset and baseline.
inline constexpr double kFlagWidth = 66;
inline constexpr double kFlagHeight = 17;
inline constexpr double kFlagTextInset = 4;
inline constexpr double kFlagBaseline = 12;

// The zoom slider's value as stored: 0 to 100, anything that is not a number as 0.
double clampZoom(double zoom);
int clampGain(int gain);

// Frames visible at `zoom`: the whole track at 0, 20 ms at 100, the same factor per step.
std::int64_t zoomSamples(std::int64_t frames, int rate, double zoom);
std::int64_t zoomSamples(const Track& track);

// A half-open range [a, b) of frame indices.
struct Range {
    std::int64_t a = 0;
    std::int64_t b = 0;

    std::int64_t span() const { return b - a; }
    friend bool operator==(const Range&, const Range&) = default;
};

// The loop start while the loop is on and has a length, else Sample 0.
std::int64_t focusFrame(const Track& track);
// The focus at 35 % of the width unless the range meets an end of the track.
Range visibleRange(std::int64_t frames, std::int64_t span, std::int64_t focus);
Range range(const Track& track);

// Position of frame `s` in a view `width` wide.
inline double frameX(double s, Range r, double width) {
    return (s - static_cast<double>(r.a)) / static_cast<double>(r.span()) * width;
}

// "1×", "1.0×" … "9.9×", "10×" … "9000×".
QString zoomText(std::int64_t frames, std::int64_t span, double zoom);
QString zoomText(const Track& track);
// "<gain>×".
QString gainText(int gain);
// A legend: frame `frame` in seconds with three decimals, "187.456 s".
QString legendText(std::int64_t frame, int rate);
// Both legends before the first drawing.
QString emptyLegend();

// The grid shows while the loop or the metronome is on, and only for a valid tempo.
bool gridShown(bool loopOrMetronome, double bpm);
// Frames per beat, not rounded.
double beatPeriod(int rate, double bpm);

struct Beat {
    std::int64_t k = 0;  // beat index from Sample 0, negative before it
    double frame = 0;
    bool bar = false;  // k a multiple of 4, also for negative k
};
// Beats at start + k × period that fall in [a, b], at most up to k < 100000.
std::vector<Beat> beats(Range r, std::int64_t start, double period);

// One column of the waveform: the lowest and highest sampled value of its bucket (both
// starting at 0, so every column reaches the centre line) and whether it begins before
// Sample 0.
struct Column {
    float lo = 0;
    float hi = 0;
    bool beforeStart = false;
};
// The `width` columns of `samples` (the first channel) over `r`, into `out`, which keeps its
// capacity from one drawing to the next.
void scanColumns(ChannelView samples, Range r, int width, std::int64_t start, std::vector<Column>& out);
// The y of a sample value in a view `height` high at `gain`, clipped at 43 % above and below.
double columnY(double value, int gain, double height);

// Left edges of the flag and its text for Sample 0 at `x`: pinned inside the view's edges.
double flagLeft(double x, double width);
double flagTextLeft(double x, double width);

// What a wheel turn over the view does. `delta` is the vertical delta (the horizontal one when
// that is 0), negative for a turn up, as pointer events report it.
struct Wheel {
    bool consumed = false;          // the editor must not scroll
    std::optional<int> zoom;  // the slider's new value, when the zoom changes
};
Wheel wheel(double zoom, double delta, bool ctrl, bool shift);

}  // namespace waveform
}  // namespace korvani
