// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "ui/model/loop_overlay.h"

#include "core/base/rounding.h"
#include "session/track.h"
#include "ui/model/model_texts.h"

#include <algorithm>
#include <cmath>

namespace korvani {

namespace {

// The accent at the given opacity, as 0xAARRGGBB.
std::uint32_t accentAt(double alpha) {
    // alpha has to lie between 0 and 1 to fit the top byte: 0.20 gives 51, so the colour is
    // 0x33c5f467.
    return (static_cast<std::uint32_t>(std::lround(alpha * 255)) << 24) | 0xc5f467u;
}

// Two decimals below 10 in magnitude, one decimal from there on, trailing zeros dropped.
QString countText(double value) {
    // The decimals are chosen before rounding: 4.5 is printed as "4.50" and cut to "4.5", 12.04 as
    // "12.0" and cut to "12".
    const int decimals = std::fabs(value) < 10 ? 2 : 1;
    QString text = QString::number(value, 'f', decimals);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0'))) text.chop(1);
        if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    }
    // A tiny negative value such as -0.001 prints as "-0.00" and would be left as "-0".
    return text == QStringLiteral("-0") ? QStringLiteral("0") : text;
}

// One decimal below 10 ms, whole milliseconds from there on.
QString deviationText(double ms) {
    // The sign is dropped here; lengthLine expresses it by choosing between the too short and too
    // long texts.
    const double magnitude = std::fabs(ms);
    if (magnitude < 10) return QString::number(magnitude, 'f', 1);
    return QString::number(static_cast<long long>(std::floor(magnitude + 0.5)));
}

}  // namespace

LengthLine lengthLine(const Track* track) {
    LengthLine line;
    if (track == nullptr || !track->hasAudio()) return line;
    const std::optional<MusicalLength> length =
        musicalLength(static_cast<double>(track->buffer->frames()), static_cast<double>(track->start),
                      static_cast<double>(track->buffer->sampleRate), track->bpm);
    // The line stays invisible when no musical length can be worked out.
    if (!length) return line;
    line.visible = true;
    line.perfect = length->perfect;
    if (length->perfect && length->nearestBars) {
        line.text = shown(texts::perfectLoop(*length->nearestBars, static_cast<int>(std::floor(length->beats + 0.5))));
    } else if (length->nearestBars) {
        const QString deviation = deviationText(length->deviationMs);
        line.text = length->deviationMs < 0
                        ? shown(texts::tooShortFor(countText(length->bars), countText(length->beats), deviation, *length->nearestBars))
                        : shown(texts::tooLongFor(countText(length->bars), countText(length->beats), deviation, *length->nearestBars));
    } else {
        // Without a nearest bar count there is nothing to measure a deviation against, so only the
        // length itself is shown.
        line.text = shown(texts::barsAndBeats(countText(length->bars), countText(length->beats)));
    }
    return line;
}

std::vector<LoopPreviewSegment> previewSlices(const Track& track) {
    if (!track.hasAudio() || !tempoValid(track.bpm)) return {};
    return loopPreviewSegments(static_cast<double>(track.buffer->frames()), static_cast<double>(track.start),
                               static_cast<double>(track.buffer->sampleRate), track.bpm);
}

bool isActiveSlice(const LoopPreviewSegment& slice, const OverlayState& state) {
    // Both ends have to match exactly; a loop moved by a single sample highlights no slice.
    return state.previewActive && state.loopStart == slice.startSample && state.loopEnd == slice.endSample;
}

// Lays out the visible slices in pixels. The width must not be negative, because std::clamp needs
// ordered bounds. Slices outside the view are left out, so a position in the result is not a slice
// index; use OverlaySlice's index for that. The caller supplies textWidth, which keeps font
// measuring out of this code.
std::vector<OverlaySlice> layOutSlices(const std::vector<LoopPreviewSegment>& slices, const OverlayState& state,
                                       double width, double height, int hovered,
                                       const std::function<double(const QString&)>& textWidth) {
    std::vector<OverlaySlice> drawn;
    const double vs = static_cast<double>(state.view.a);
    // At least one sample, so an empty view does not divide by zero in x.
    const double length = std::max(1.0, static_cast<double>(state.view.b) - vs);
    const auto x = [&](double s) { return (s - vs) / length * width; };
    for (const LoopPreviewSegment& slice : slices) {
        const double rawLeft = x(static_cast<double>(slice.startSample));
        const double rawRight = x(static_cast<double>(slice.endSample));
        // With a view of 1000–2000 and a width of 500, a slice at 500–1500 maps to -250–250 and is
        // drawn from 0 to 250.
        const double left = std::clamp(rawLeft, 0.0, width);
        const double right = std::clamp(rawRight, 0.0, width);
        // A slice wholly outside the view has both ends clamped to the same edge and is dropped
        // here.
        if (right <= left) continue;
        OverlaySlice s;
        s.index = slice.index;
        s.active = isActiveSlice(slice, state);
        const bool hover = slice.index == hovered;
        s.band = {left, 0, right - left, height};
        // Active wins over hovered, and hovered over the alternating shades that set neighbouring
        // slices apart.
        s.fill = s.active ? accentAt(0.20) : hover ? accentAt(0.12) : slice.index % 2 == 0 ? accentAt(0.055) : accentAt(0.025);
        s.edge = s.active ? accentAt(0.95) : accentAt(0.28);
        s.edgeWidth = s.active ? 1.5 : 1.0;
        s.leftLine = left + 0.5;
        // A slice that runs on past the right edge gets no line there, since the clamped position
        // is not its end.
        if (rawRight <= width) s.rightLine = right - 0.5;
        if (right - left >= 31) {
            OverlaySlice::Label label;
            label.text = slice.firstBar == slice.lastBar ? QString::number(slice.firstBar)
                                                         : QStringLiteral("%1–%2").arg(slice.firstBar).arg(slice.lastBar);
            // The text gets 12 pixels of padding in all, with a minimum of 28: a text width of 10
            // gives 28, one of 40 gives 52.
            const double boxWidth = std::max(28.0, textWidth(label.text) + 12);
            // A label wider than its slice would run into the next one ("101–104" on a long
            // track at 1×): such a slice goes without, as a narrow one does.
            if (boxWidth > right - left) {
                drawn.push_back(s);
                continue;
            }
            // Centres the box and keeps it 2 pixels off the slice's edges. In a slice from 100 to
            // 200 a box of 40 starts at 130. One of 98 starts at 102, because the left inset wins
            // when there is no room for both.
            const double boxLeft = std::max(left + 2, std::min(right - boxWidth - 2, left + (right - left - boxWidth) / 2));
            // Sits 22 pixels above the bottom, but never higher than 4: a height of 100 gives 78,
            // a height of 20 gives 4.
            const double boxTop = std::max(4.0, height - 22);
            label.box = {boxLeft, boxTop, boxWidth, 18};
            label.boxColour = s.active ? accentAt(0.96) : 0xd1121513u;  // rgba(18,21,19,.82)
            label.textColour = s.active ? 0xff15210bu : 0xffc5f467u;
            label.baseline = boxTop + 13;
            s.label = label;
        }
        drawn.push_back(s);
    }
    return drawn;
}

std::optional<LoopPreviewSegment> sliceAt(const std::vector<LoopPreviewSegment>& slices, waveform::Range view,
                                          double x, double width) {
    if (slices.empty()) return std::nullopt;
    // A pointer outside the overlay counts as being on its nearest edge.
    const double clamped = std::clamp(x, 0.0, std::max(0.0, width));
    // The reverse of the mapping in layOutSlices: with a view of 1000–2000 and a width of 500, x =
    // 250 is frame 1500. The two must change together, or the pointer would hit a different slice
    // from the one drawn under it.
    const double frame = static_cast<double>(view.a) + clamped / std::max(1.0, width) * static_cast<double>(view.b - view.a);
    // The end is exclusive, so a frame on the boundary between two adjoining slices belongs to the
    // later one.
    for (const LoopPreviewSegment& slice : slices)
        if (static_cast<double>(slice.startSample) <= frame && frame < static_cast<double>(slice.endSample)) return slice;
    return std::nullopt;
}

}  // namespace korvani
