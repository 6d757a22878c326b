// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "ui/model/waveform.h"

#include "core/base/rounding.h"
#include "session/track.h"

#include <algorithm>
#include <cmath>

namespace korvani::waveform {

// Computes the geometry and texts of the waveform view from plain numbers. The zoom becomes a span
// of frames, the span and the focus become a visible range, and that range drives the beat grid
// and the columns. The overloads taking a track read its fields and pass them to the numeric
// versions. No state is kept between calls apart from the buffer the caller hands to scanColumns.
double clampZoom(double zoom) {
    if (!std::isfinite(zoom)) return std::isinf(zoom) && zoom > 0 ? kZoomMax : 0.0;
    return std::clamp(zoom, 0.0, kZoomMax);
}

int clampGain(int gain) { return std::clamp(gain, kGainMin, kGainMax); }

std::int64_t zoomSamples(std::int64_t frames, int rate, double zoom) {
    const double v = clampZoom(zoom);
    if (v <= 0 || frames <= 0) return std::max<std::int64_t>(frames, 0);
    // At least 2 frames, otherwise 20 ms or the whole track if that is shorter. For a single frame
    // the span exceeds the track, which visibleRange handles.
    const std::int64_t narrowest =
        std::max<std::int64_t>(2, std::min(frames, roundHalfUpToInt(rate * kNarrowestSeconds)));
    const double n = static_cast<double>(frames);
    // Shrinks the span geometrically: 96000 frames at 48 kHz have a narrowest span of 960, so zoom
    // 50 shows 9600.
    const double shrunk = n * std::pow(static_cast<double>(narrowest) / n, v / kZoomMax);
    return std::max(narrowest, std::min(frames, roundHalfUpToInt(shrunk)));
}

std::int64_t zoomSamples(const Track& track) {
    if (!track.hasAudio()) return 0;
    return zoomSamples(track.buffer->frames(), track.buffer->sampleRate, track.waveZoom);
}

std::int64_t focusFrame(const Track& track) {
    return track.loopEnabled && track.loopEnd > track.loopStart ? track.loopStart : track.start;
}

Range visibleRange(std::int64_t frames, std::int64_t span, std::int64_t focus) {
    // Leaving here also keeps the upper bound of the clamp below above zero.
    if (span >= frames) return {0, std::max<std::int64_t>(frames, 0)};
    // A focus of 50000 with a span of 10000 starts the view at 46500; near an end of the track the
    // clamp wins over the focus position.
    const std::int64_t a = std::clamp<std::int64_t>(
        roundHalfUpToInt(static_cast<double>(focus) - kFocusAt * static_cast<double>(span)), 0, frames - span);
    return {a, a + span};
}

Range range(const Track& track) {
    if (!track.hasAudio()) return {};
    return visibleRange(track.buffer->frames(), zoomSamples(track), focusFrame(track));
}

QString zoomText(std::int64_t frames, std::int64_t span, double zoom) {
    static const QString times = QStringLiteral("×");
    // Decided on the zoom, not the factor, so a zoom just above 0 can read "1.0×". It also returns
    // before the division when there is no audio.
    if (clampZoom(zoom) <= 0) return QStringLiteral("1") + times;
    const double factor = static_cast<double>(frames) / static_cast<double>(std::max<std::int64_t>(1, span));
    // Decided on the shown value, so 9.96 reads "10×" rather than "10.0×".
    const QString tenths = QString::number(factor, 'f', 1);
    if (tenths.toDouble() < 10) return tenths + times;
    return QString::number(roundHalfUpToInt(factor)) + times;
}

QString zoomText(const Track& track) {
    if (!track.hasAudio()) return zoomText(0, 0, 0);
    return zoomText(track.buffer->frames(), zoomSamples(track), track.waveZoom);
}

QString gainText(int gain) { return QString::number(clampGain(gain)) + QStringLiteral("×"); }

QString legendText(std::int64_t frame, int rate) {
    const double seconds = rate > 0 ? static_cast<double>(frame) / rate : 0.0;
    return QString::number(seconds, 'f', 3) + QStringLiteral(" s");
}

QString emptyLegend() { return QStringLiteral("0:00"); }

bool gridShown(bool loopOrMetronome, double bpm) { return loopOrMetronome && tempoValid(bpm); }

double beatPeriod(int rate, double bpm) { return bpm > 0 ? rate * 60.0 / bpm : 0.0; }

std::vector<Beat> beats(Range r, std::int64_t start, double period) {
    std::vector<Beat> result;
    if (!(period > 0) || !std::isfinite(period) || r.span() <= 0) return result;
    // The first beat not before the range, negative ahead of Sample 0: a range from 1000 with
    // start 5000 and period 1000 begins at beat -4.
    const double first = std::ceil(static_cast<double>(r.a - start) / period);
    if (first >= static_cast<double>(kBeatLimit)) return result;
    for (auto k = static_cast<std::int64_t>(first); k < kBeatLimit; ++k) {
        const double frame = static_cast<double>(start) + static_cast<double>(k) * period;
        if (frame > static_cast<double>(r.b)) break;
        // In C++ the remainder of a negative number is negative, so -3 % 4 is -3; adding 4 brings
        // it to 1.
        result.push_back({k, frame, ((k % 4) + 4) % 4 == 0});
    }
    return result;
}

void scanColumns(ChannelView samples, Range r, int width, std::int64_t start, std::vector<Column>& out) {
    out.clear();
    if (width <= 0 || r.span() <= 0) return;
    out.resize(static_cast<std::size_t>(width));
    const std::int64_t span = r.span();
    const std::int64_t bucket = std::max<std::int64_t>(1, span / width);
    // Skips samples in large buckets: 1000 frames are read in steps of 5. Below 400 the step is 1,
    // so a column reads fewer than 400 samples.
    const std::int64_t step = std::max<std::int64_t>(1, bucket / kColumnReads);
    const auto size = static_cast<std::int64_t>(samples.size());
    const float* data = samples.data();
    for (int x = 0; x < width; ++x) {
        // floor(x / width × span) in whole numbers, so exact multiples land exactly.
        const std::int64_t begin = r.a + x * span / width;
        // Bounded by the sample count too; a column beyond the data reads nothing and stays flat
        // at 0.
        const std::int64_t end = std::min({r.b, begin + bucket, size});
        float lo = 0;
        float hi = 0;
        for (std::int64_t i = begin; i < end; i += step) {
            lo = std::min(lo, data[i]);
            hi = std::max(hi, data[i]);
        }
        out[static_cast<std::size_t>(x)] = {lo, hi, begin < start};
    }
}

double columnY(double value, int gain, double height) {
    // y grows downwards, so positive values are subtracted. At height 100, 0.5 lies at 28.5 with
    // gain 1 and clips at 7 with gain 4.
    return height / 2 - std::clamp(value * gain, -1.0, 1.0) * kColumnReach * height;
}

double flagLeft(double x, double width) { return std::min(width - kFlagWidth, std::max(0.0, x)); }

// Clamped so that the text keeps its inset when the box is pinned: at width 300 the box stops at
// 234 and the text at 238.
double flagTextLeft(double x, double width) {
    return std::min(width - (kFlagWidth - kFlagTextInset), std::max(kFlagTextInset, x + kFlagTextInset));
}

Wheel wheel(double zoom, double delta, bool ctrl, bool shift) {
    if (delta == 0 || !std::isfinite(delta)) return {};
    if (!ctrl) return {shift, std::nullopt};
    const double current = clampZoom(zoom);
    // The step follows the turn within limits: a delta of 120 moves about 6.7, while 10 moves 2
    // and 200 moves 8.
    const double speed = std::clamp(std::abs(delta) / 18, 2.0, 8.0);
    const double next = std::clamp(delta < 0 ? current + speed : current - speed, 0.0, kZoomMax);
    // At either end of the zoom the turn is still consumed, so the editor does not start
    // scrolling.
    if (std::abs(next - current) < 0.01) return {true, std::nullopt};
    return {true, static_cast<int>(roundHalfUpToInt(next))};
}

}  // namespace korvani::waveform
