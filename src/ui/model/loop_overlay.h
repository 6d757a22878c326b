// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "core/audio/musical_length.h"
#include "ui/i18n/shown_text.h"
#include "ui/model/waveform.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace korvani {

struct Track;

// The line under the transport that relates the track's length from Sample 0 to whole bars.
struct LengthLine {
    bool visible = false;
    bool perfect = false;  // drawn emphasised
    ShownText text;
};

LengthLine lengthLine(const Track* track);

// The bar slices offered for previewing: none without audio or with a tempo off the grid's
// range.
std::vector<LoopPreviewSegment> previewSlices(const Track& track);

// What the overlay needs besides the slices: the visible range and the active preview's loop.
struct OverlayState {
    waveform::Range view;
    bool previewActive = false;  // for this track
    std::int64_t loopStart = 0;
    std::int64_t loopEnd = 0;
};

struct OverlayRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

// One slice as drawn: the band, its edge lines and the label. Colours are 0xAARRGGBB.
struct OverlaySlice {
    int index = 0;
    bool active = false;
    OverlayRect band;
    std::uint32_t fill = 0;
    std::uint32_t edge = 0;
    double edgeWidth = 1;
    double leftLine = 0;
    std::optional<double> rightLine;  // none when the view cuts the slice off at the right
    struct Label {
        QString text;  // "3" or "1–4"
        OverlayRect box;
        std::uint32_t boxColour = 0;
        std::uint32_t textColour = 0;
        double baseline = 0;
    };
    std::optional<Label> label;
};

// The slices laid out over a view `width` × `height`; `hovered` is the index under the
// pointer (−1 for none); `textWidth` measures a label in the label font.
std::vector<OverlaySlice> layOutSlices(const std::vector<LoopPreviewSegment>& slices, const OverlayState& state,
                                       double width, double height, int hovered,
                                       const std::function<double(const QString&)>& textWidth);

// The slice under the pointer at `x` of a view `width` wide, or none.
std::optional<LoopPreviewSegment> sliceAt(const std::vector<LoopPreviewSegment>& slices, waveform::Range view,
                                          double x, double width);

// Whether `slice` is the preview that is active (its loop bounds equal the slice's).
bool isActiveSlice(const LoopPreviewSegment& slice, const OverlayState& state);

}  // namespace korvani
