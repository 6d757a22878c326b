// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "session/track.h"
#include "ui/model/loop_overlay.h"

#include <gtest/gtest.h>

namespace korvani {
namespace {

constexpr int kRate = 44100;

Track trackOf(std::int64_t frames, std::int64_t start, double bpm) {
    Track track = newTrack(SourceFile{QStringLiteral("a.wav"), QString(), 1});
    auto audio = std::make_shared<DecodedAudio>();
    audio->sampleRate = kRate;
    audio->channels.assign(1, std::vector<float>(static_cast<std::size_t>(frames)));
    track.buffer = audio;
    track.start = start;
    track.bpm = bpm;
    track.status = TrackStatus::Ready;
    return track;
}

double fixedWidth(const QString& text) { return 6.0 * static_cast<double>(text.size()); }

// 8 bars at 120 BPM are 16 s: exact, 4.2 ms short of 4 bars, 37 ms over 8, far from any.
TEST(LengthLine, TextsByHowCloseTheLengthIs) {
    const struct {
        std::int64_t frames;
        double bpm;
        const char* text;
        bool perfect;
    } kCases[] = {
        {16 * kRate + 1000, 120, "8 Bars · 32 Beats · ✓ Perfect Loop", true},
        {8 * kRate + 1000 - 185, 120, "4 Bars · 16 Beats · 4.2 ms zu kurz für 4 Bars", false},
        {16 * kRate + 1000 + 1632, 120, "8.02 Bars · 32.1 Beats · 37 ms zu lang für 8 Bars", false},
        {11 * kRate + 1000, 120, "5.5 Bars · 22 Beats", false},
        {kRate + 1000, 12, "0.05 Bars · 0.2 Beats", false},  // off the grid's range, still measured
    };
    for (const auto& c : kCases) {
        const Track track = trackOf(c.frames, 1000, c.bpm);
        const LengthLine line = lengthLine(&track);
        EXPECT_TRUE(line.visible) << c.text;
        EXPECT_EQ(line.text, QString::fromUtf8(c.text));
        EXPECT_EQ(line.perfect, c.perfect) << c.text;
    }
    const Track noTempo = trackOf(kRate, 0, 0);
    EXPECT_FALSE(lengthLine(&noTempo).visible);
    EXPECT_FALSE(lengthLine(nullptr).visible);
    EXPECT_TRUE(previewSlices(trackOf(kRate * 20, 0, 12)).empty());  // a line but no slices at 12
}

TEST(LoopOverlay, BandsEdgesAndLabels) {
    // 120 BPM from Sample 0 at 0: 4-bar slices of 8 s; a 20 s track has 1–4, 5–8 and 9–10 cut short.
    const Track track = trackOf(20 * kRate, 0, 120);
    const std::vector<LoopPreviewSegment> slices = previewSlices(track);
    ASSERT_EQ(slices.size(), 2u);
    OverlayState state{{0, 20 * kRate}, true, slices[1].startSample, slices[1].endSample};
    const auto drawn = layOutSlices(slices, state, 1000, 180, 0, fixedWidth);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].label->text, QStringLiteral("1–4"));
    EXPECT_EQ(drawn[0].fill, 0x1fc5f467u);  // hovered, 12 %
    EXPECT_FALSE(drawn[0].active);
    EXPECT_TRUE(drawn[1].active);
    EXPECT_EQ(drawn[1].fill, 0x33c5f467u);  // active, 20 %
    EXPECT_EQ(drawn[1].edgeWidth, 1.5);
    EXPECT_EQ(drawn[1].label->boxColour, 0xf5c5f467u);
    EXPECT_EQ(drawn[1].label->textColour, 0xff15210bu);
    EXPECT_DOUBLE_EQ(drawn[0].leftLine, 0.5);
    EXPECT_DOUBLE_EQ(*drawn[0].rightLine, 400 - 0.5);
    // The label box: centred, 18 high, 22 above the bottom.
    EXPECT_DOUBLE_EQ(drawn[0].label->box.width, 30);  // 18 + 12
    EXPECT_DOUBLE_EQ(drawn[0].label->box.x, 185);
    EXPECT_DOUBLE_EQ(drawn[0].label->box.y, 158);
    EXPECT_DOUBLE_EQ(drawn[0].label->baseline, 171);

    // Zoomed so the second slice runs past the right edge: no right line; a band narrower
    // than 31 has no label.
    state.view = {0, 12 * kRate};
    const auto zoomed = layOutSlices(slices, state, 600, 180, -1, fixedWidth);
    EXPECT_FALSE(zoomed[1].rightLine.has_value());
    state.view = {0, 20 * kRate * 20};
    state.previewActive = false;
    const auto narrow = layOutSlices(slices, state, 600, 180, -1, fixedWidth);
    EXPECT_FALSE(narrow[0].label.has_value());
    EXPECT_EQ(narrow[0].fill, 0x0ec5f467u);  // even, 5.5 %
    EXPECT_EQ(narrow[1].fill, 0x06c5f467u);  // odd, 2.5 %
}

// On a long track at 1× the slices of the later bars are narrower than their labels: those
// go without, so "101–104" never runs into "105–108"; every label drawn lies inside its slice.
TEST(LoopOverlay, LabelsWiderThanTheirSliceAreLeftOut) {
    const Track track = trackOf(20 * 60 * kRate, 0, 120);  // 20 minutes: 600 bars, 64 slices
    const std::vector<LoopPreviewSegment> slices = previewSlices(track);
    ASSERT_FALSE(slices.empty());
    const OverlayState state{{0, 20 * 60 * kRate}, false, 0, 0};
    for (const double width : {1000.0, 6000.0}) {  // at 6000 a slice is 40 wide: "1–4" fits, "101–104" not
        const auto drawn = layOutSlices(slices, state, width, 180, -1, fixedWidth);
        int labelled = 0;
        for (const OverlaySlice& slice : drawn) {
            if (!slice.label) continue;
            ++labelled;
            EXPECT_GE(slice.label->box.x, slice.band.x) << width;
            EXPECT_LE(slice.label->box.x + slice.label->box.width, slice.band.x + slice.band.width) << width;
        }
        if (width == 6000.0) {
            EXPECT_GT(labelled, 0);
        }
    }
}

TEST(LoopOverlay, SliceUnderThePointerAndOneBarLabels) {
    const Track shortTrack = trackOf(3 * kRate, 0, 120);  // one and a half bars: 1-bar slices
    const std::vector<LoopPreviewSegment> slices = previewSlices(shortTrack);
    ASSERT_EQ(slices.size(), 1u);
    const OverlayState state{{0, 3 * kRate}, false, 0, 0};
    EXPECT_EQ(layOutSlices(slices, state, 300, 100, -1, fixedWidth)[0].label->text, QStringLiteral("1"));
    EXPECT_EQ(sliceAt(slices, state.view, 10, 300)->index, 0);
    EXPECT_FALSE(sliceAt(slices, state.view, 250, 300).has_value());  // past the last whole bar
    EXPECT_EQ(sliceAt(slices, state.view, -50, 300)->index, 0);       // clamped into the view
}

}  // namespace
}  // namespace korvani
