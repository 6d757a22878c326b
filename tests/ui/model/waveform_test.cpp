// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "ui/model/waveform.h"

#include "session/track.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace korvani {
namespace {

using namespace waveform;

// A mono track of `frames` zeros at `rate`.
Track trackOf(std::int64_t frames, int rate = 44100) {
    auto audio = std::make_shared<DecodedAudio>();
    audio->sampleRate = rate;
    // With four-byte floats, a three-minute track takes about 32 MB here, so the loops below that
    // build a track per case allocate that much in each pass.
    audio->channels.assign(1, std::vector<float>(static_cast<std::size_t>(frames), 0.0f));
    Track track;
    // Fill the audio before this line: the move leaves `audio` empty, and the track then holds the
    // buffer.
    track.buffer = std::move(audio);
    return track;
}

constexpr std::int64_t kThreeMinutes = 7938000;  // 180 s at 44.1 kHz

// The spans fall geometrically from the whole track at zoom 0 to 20 ms at zoom 100, which is 882
// frames at 44.1 kHz. Zoom 50 is therefore the geometric mean, √(7938000 × 882) ≈ 83674, and not
// half the track. The read-out is frames divided by span: 7938000 / 882 = 9000.
TEST(WaveformZoom, SpanAndReadOut) {
    struct Case {
        std::int64_t frames;
        double zoom;
        std::int64_t span;
        const char* text;
    };
    // NaN compares false with any bound, so an ordinary clamp to 0 … 100 can let it through. Its
    // row pins the fallback to the whole track.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {kThreeMinutes, 0, kThreeMinutes, "1×"},
        {kThreeMinutes, 1, 7247174, "1.1×"},
        {kThreeMinutes, 50, 83674, "95×"},
        {kThreeMinutes, 100, 882, "9000×"},  // 20 ms
        {kThreeMinutes, 250, 882, "9000×"},  // clamped to 100
        {kThreeMinutes, -3, kThreeMinutes, "1×"},
        {kThreeMinutes, nan, kThreeMinutes, "1×"},  // not a number reads as 0
        // Shorter than 20 ms: the whole track at any zoom, 1.0× above 0.
        {500, 0, 500, "1×"},
        {500, 1, 500, "1.0×"},
        {500, 100, 500, "1.0×"},
        {881, 100, 881, "1.0×"},
    };
    for (const Case& c : cases) {
        Track track = trackOf(c.frames);
        track.waveZoom = c.zoom;
        EXPECT_EQ(zoomSamples(track), c.span) << c.frames << " at " << c.zoom;
        EXPECT_EQ(zoomText(track), QString::fromUtf8(c.text)) << c.frames << " at " << c.zoom;
    }
}

TEST(WaveformZoom, EachStepShrinksByTheSameFactor) {
    const std::int64_t n = kThreeMinutes;
    // Ten zoom points shrink the span by 9000^0.1, so this ratio is about 0.402. Each later step
    // of ten has to reproduce it.
    const double step = static_cast<double>(zoomSamples(n, 44100, 10)) / static_cast<double>(n);
    for (int v = 10; v < 100; v += 10) {
        const double ratio = static_cast<double>(zoomSamples(n, 44100, v + 10)) /
                             static_cast<double>(zoomSamples(n, 44100, v));
        // Spans are whole frames, so the ratios differ slightly. Rounding weighs most at the
        // narrow end: the last pair is 882 over about 2192 frames, where half a frame moves the
        // ratio by about 1e-4, well inside the tolerance.
        EXPECT_NEAR(ratio, step, 2e-3) << v;
    }
    // Strict shrinking holds because the track is far longer than 20 ms. Even the last step, from
    // zoom 99 to 100, drops about 84 frames, so rounding cannot merge two neighbours. A track
    // under 20 ms keeps one span at all zooms and would fail here.
    for (int v = 1; v <= 100; ++v) EXPECT_LT(zoomSamples(n, 44100, v), zoomSamples(n, 44100, v - 1)) << v;
}

TEST(WaveformZoom, ReadOutSwitchesToWholeNumbersAtTen) {
    struct Case {
        std::int64_t frames;
        std::int64_t span;
        const char* text;
    };
    // 996 / 100 is 9.96, which one decimal would print as "10.0×", so the choice of format has to
    // allow for rounding. From ten on the ratio is rounded to a whole number: 10.49 gives 10 and
    // 10.51 gives 11.
    const Case cases[] = {
        {1000, 1000, "1.0×"}, {1000, 101, "9.9×"}, {1000, 100, "10×"},  {996, 100, "10×"},  // 9.96
        {1049, 100, "10×"},   {1051, 100, "11×"},  {1000, 0, "1000×"},  // span guarded by max(1, span)
    };
    // The zoom of 50 just has to be above 0; at zoom 0 the read-out is "1×" without a decimal, and
    // the first row would not match.
    for (const Case& c : cases)
        EXPECT_EQ(zoomText(c.frames, c.span, 50), QString::fromUtf8(c.text)) << c.frames << "/" << c.span;
}

TEST(WaveformRange, FocusSitsAt35PercentUnlessAnEndIsMet) {
    struct Case {
        std::int64_t start;
        bool loop;
        std::int64_t loopStart;
        std::int64_t loopEnd;
        Range expected;
    };
    // 3 minutes at zoom 100: 882 frames, the focus 309 frames (35 %) from the left edge.
    const Case cases[] = {
        {100000, false, 0, 0, {99691, 100573}},
        {100000, true, 200000, 300000, {199691, 200573}},   // the loop start
        {100000, true, 300000, 200000, {99691, 100573}},    // a loop without length: Sample 0
        {100000, false, 200000, 300000, {99691, 100573}},   // loop off: Sample 0
        {100, false, 0, 0, {0, 882}},                       // meets the start
        {kThreeMinutes - 10, false, 0, 0, {kThreeMinutes - 882, kThreeMinutes}},  // meets the end
    };
    for (const Case& c : cases) {
        Track track = trackOf(kThreeMinutes);
        track.waveZoom = 100;
        track.start = c.start;
        // The loop start takes over as the focus when the loop is on and its end lies after its
        // start; otherwise the focus stays on `track.start`.
        track.loopEnabled = c.loop;
        track.loopStart = c.loopStart;
        track.loopEnd = c.loopEnd;
        const Range r = range(track);
        EXPECT_EQ(r, c.expected) << c.start << " loop " << c.loop;
        // At an end the window is shifted, not cut. With Sample 0 at 100 it would run from -209 to
        // 673; cutting it at 0 would leave 673 frames and change the magnification.
        EXPECT_EQ(r.span(), 882);
    }
}

TEST(WaveformRange, SampleZeroNearTheEndSitsRightOf35Percent) {
    Track track = trackOf(kThreeMinutes);
    // Zoom 80 spans about 5449 frames. The window is held at the track's end, so Sample 0, 100
    // frames before it, lands near x = 982 in a view 1000 wide instead of at 350.
    track.waveZoom = 80;
    track.start = kThreeMinutes - 100;
    const Range r = range(track);
    EXPECT_EQ(r.b, kThreeMinutes);
    EXPECT_GT(frameX(static_cast<double>(track.start), r, 1000), 350);
    EXPECT_LE(frameX(static_cast<double>(track.start), r, 1000), 1000);
}

TEST(WaveformRange, WholeTrackAtZoomZeroAndWithoutAudio) {
    Track track = trackOf(1000);
    track.start = 900;
    // Sample 0 at 900 has no effect, since the whole track is in view. The extra parentheses keep
    // the preprocessor from splitting the macro argument at the comma inside the braces.
    EXPECT_EQ(range(track), (Range{0, 1000}));
    // A default Track has had no buffer assigned, so these calls must give an empty range, a span
    // of 0 and a plain "1×" without reading audio or dividing by its length.
    EXPECT_EQ(range(Track{}), (Range{}));
    EXPECT_EQ(zoomSamples(Track{}), 0);
    EXPECT_EQ(zoomText(Track{}), QStringLiteral("1×"));
}

TEST(WaveformTexts, LegendsAndGain) {
    EXPECT_EQ(legendText(0, 44100), QStringLiteral("0.000 s"));
    EXPECT_EQ(legendText(8266810, 44100), QStringLiteral("187.456 s"));
    EXPECT_EQ(legendText(kThreeMinutes, 44100), QStringLiteral("180.000 s"));
    EXPECT_EQ(legendText(22, 44100), QStringLiteral("0.000 s"));  // 0.499 ms
    EXPECT_EQ(legendText(23, 44100), QStringLiteral("0.001 s"));
    EXPECT_EQ(emptyLegend(), QStringLiteral("0:00"));
    EXPECT_EQ(gainText(1), QStringLiteral("1×"));
    EXPECT_EQ(gainText(32), QStringLiteral("32×"));
    // Gains outside 1 … 32 are held at the nearer bound, so 40 reads as 32 and 0 as 1.
    EXPECT_EQ(gainText(40), QStringLiteral("32×"));
    EXPECT_EQ(gainText(0), QStringLiteral("1×"));
}

TEST(WaveformGrid, ShownOnlyWithLoopOrMetronomeAndAValidTempo) {
    struct Case {
        bool on;
        double bpm;
        bool shown;
    };
    // Both tempo bounds are inclusive: 20 and 400 show the grid, 19.99 and 400.01 hide it.
    const Case cases[] = {{false, 120, false}, {true, 120, true},     {true, 0, false},   {true, 19.99, false},
                          {true, 20, true},    {true, 400, true},     {true, 400.01, false}};
    for (const Case& c : cases) EXPECT_EQ(gridShown(c.on, c.bpm), c.shown) << c.on << " " << c.bpm;
    EXPECT_DOUBLE_EQ(beatPeriod(48000, 120), 24000);
    // 44100 × 60 / 128. Rounding this to 20672 would add an eighth of a frame per beat, so the
    // grid would be 125 frames off after 1000 beats.
    EXPECT_DOUBLE_EQ(beatPeriod(44100, 128), 20671.875);  // not rounded
}

TEST(WaveformGrid, BeatsContinueBackwardsWithBarsOnMultiplesOfFour) {
    // Sample 0 at 100000, 1000 frames a beat, the view from 93500 to 101000.
    const auto grid = beats({93500, 101000}, 100000, 1000);
    // An assertion that stops the test, because front() and back() on an empty vector are
    // undefined.
    ASSERT_EQ(grid.size(), 8u);  // k = -6 … 1; the beat at 101000 = b is drawn too
    EXPECT_EQ(grid.front().k, -6);
    EXPECT_DOUBLE_EQ(grid.front().frame, 94000);
    EXPECT_EQ(grid.back().k, 1);
    EXPECT_DOUBLE_EQ(grid.back().frame, 101000);
    for (const Beat& beat : grid) {
        // Bars are counted from Sample 0 in both directions, so k = -4 is a bar while the first
        // beat in view, k = -6, is not.
        EXPECT_EQ(beat.bar, beat.k == -4 || beat.k == 0) << beat.k;
        EXPECT_DOUBLE_EQ(beat.frame, 100000 + 1000.0 * static_cast<double>(beat.k));
    }
    // A fractional period is kept exact: beat 3 at 100000 + 3 × 20671.875.
    const auto fine = beats({100000, 200000}, 100000, 20671.875);
    ASSERT_GE(fine.size(), 4u);
    // This view starts on Sample 0, so index and k agree.
    EXPECT_DOUBLE_EQ(fine[3].frame, 162015.625);
    EXPECT_TRUE(fine[4].bar);
}

TEST(WaveformGrid, BoundedByTheBeatLimit) {
    // The view starts 99998 beats after Sample 0: only k = 99998 and 99999 are drawn.
    const auto grid = beats({99998 * 10, 200000 * 10}, 0, 10);
    // The view itself reaches to beat 200000, so the limit ends the list here and not the right
    // edge.
    ASSERT_EQ(grid.size(), 2u);
    EXPECT_EQ(grid.back().k, kBeatLimit - 1);
    EXPECT_TRUE(beats({kBeatLimit * 10, kBeatLimit * 20}, 0, 10).empty());
    // A period of 0 must return early: dividing by it gives no usable first beat, and stepping by
    // it would never reach the end of the view.
    EXPECT_TRUE(beats({0, 1000}, 0, 0).empty());
}

TEST(WaveformColumns, LoAndHiStartAtZeroAndColourBySampleZero) {
    // Ten columns of 100 frames: column x holds the constant x + 1 (all positive).
    std::vector<float> samples(1000);
    // The integer division gives the column: frame 250 yields 2 + 1, so 3/16. Sixteenths are exact
    // in a float and keep the peaks below 1.
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<float>(i / 100 + 1) / 16;
    // One negative frame inside column 2. It must lower that column's `lo` and leave its `hi` at
    // 3/16; the all-positive columns keep `lo` at 0, not at their smallest sample.
    samples[250] = -0.5f;
    std::vector<Column> columns;
    scanColumns(samples, {0, 1000}, 10, 301, columns);
    ASSERT_EQ(columns.size(), 10u);
    for (std::size_t x = 0; x < columns.size(); ++x) {
        EXPECT_FLOAT_EQ(columns[x].hi, static_cast<float>(x + 1) / 16) << x;
        EXPECT_FLOAT_EQ(columns[x].lo, x == 2 ? -0.5f : 0.0f) << x;
        // Column 3 begins at 300, one frame before Sample 0: still dimmed.
        EXPECT_EQ(columns[x].beforeStart, x <= 3) << x;
    }
}

TEST(WaveformColumns, LargeBucketsAreSampledWithAStep) {
    // One column of 2000 frames reads every 10th frame: a peak between is missed.
    std::vector<float> samples(2000, 0.0f);
    // 1230 and 1240 are multiples of ten and get read, 1234 is not. The result is therefore 0.5
    // and not the true peak of 0.9.
    samples[1230] = 0.5f;
    samples[1234] = 0.9f;
    samples[1240] = -0.25f;
    std::vector<Column> columns;
    scanColumns(samples, {0, 2000}, 1, 0, columns);
    ASSERT_EQ(columns.size(), 1u);
    EXPECT_FLOAT_EQ(columns[0].hi, 0.5f);
    EXPECT_FLOAT_EQ(columns[0].lo, -0.25f);
    // 399 frames a column are still read whole.
    std::vector<float> narrow(399, 0.0f);
    // The index is odd on purpose for the check: a step of 2 from frame 0 would skip it. Both
    // cases fit a step of bucket / 200 in integer division, 10 for 2000 frames and 1 for 399.
    narrow[397] = 0.75f;
    scanColumns(narrow, {0, 399}, 1, 0, columns);
    EXPECT_FLOAT_EQ(columns[0].hi, 0.75f);
}

TEST(WaveformColumns, ColumnsFollowTheRangeWhenZoomedIn) {
    // 882 frames over 1440 columns: a bucket of one frame, columns repeat frames.
    std::vector<float> samples(20000);
    // Each sample encodes its own index, so a column's `hi` tells which frame was read.
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<float>(i) / 20000;
    const Range r{10000, 10882};
    std::vector<Column> columns;
    scanColumns(samples, r, 1440, 10500, columns);
    ASSERT_EQ(columns.size(), 1440u);
    for (int x : {0, 1, 2, 719, 1439}) {
        // Multiply before dividing, as 882 / 1440 alone is 0 in integers. Columns 0 and 1 both
        // read frame 10000, column 2 reads 10001, and column 1439 reads 10881, the last frame
        // before `r.b`.
        const std::int64_t frame = r.a + x * 882 / 1440;
        EXPECT_FLOAT_EQ(columns[static_cast<std::size_t>(x)].hi, static_cast<float>(frame) / 20000) << x;
        EXPECT_EQ(columns[static_cast<std::size_t>(x)].beforeStart, frame < 10500) << x;
    }
    // `columns` still holds 1440 entries from the scan above, so a width of 0 has to clear the
    // vector, not just return.
    scanColumns(samples, r, 0, 0, columns);
    EXPECT_TRUE(columns.empty());
}

TEST(WaveformColumns, GainMagnifiesAndClipsAt43Percent) {
    struct Case {
        double value;
        int gain;
        double y;  // in a view 200 high
    };
    // Value times gain is limited to -1 … 1, then scaled by 43 % of the height around the middle.
    // For 1/64 at gain 32 that is 0.5, so 100 - 0.5 × 86 = 57; 0.5 at gain 32 would be 16 and
    // stops at 14.
    const Case cases[] = {
        {0, 32, 100},        {1.0 / 32, 32, 14}, {-1.0 / 32, 32, 186}, {0.5, 32, 14},
        {-1, 32, 186},       {0.5, 1, 57},       {1.5, 1, 14},         {1.0 / 64, 32, 57},
    };
    for (const Case& c : cases) EXPECT_NEAR(columnY(c.value, c.gain, 200), c.y, 1e-9) << c.value << " ×" << c.gain;
}

TEST(WaveformFlag, PinnedInsideTheEdges) {
    struct Case {
        double x;
        double left;
        double text;
    };
    // The left edge follows x up to 934, 66 short of the width, and stays there. The text sits 4
    // further right throughout.
    const Case cases[] = {
        {0, 0, 4}, {-0.0, 0, 4}, {300, 300, 304}, {934, 934, 938}, {960, 934, 938}, {1000, 934, 938},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(flagLeft(c.x, 1000), c.left) << c.x;
        EXPECT_DOUBLE_EQ(flagTextLeft(c.x, 1000), c.text) << c.x;
    }
}

TEST(WaveformWheel, ControlZoomsShiftIsSwallowedPlainScrolls) {
    struct Case {
        double zoom;
        double delta;  // negative: wheel up
        bool ctrl;
        bool shift;
        bool consumed;
        // Empty means the zoom stays as it is. That is separate from `consumed`: at zoom 100 a
        // further Ctrl step changes nothing but is still taken, so the editor does not scroll
        // instead.
        std::optional<int> next;
    };
    // The step is |delta| / 18 held between 2 and 8, and the new zoom is rounded and kept within 0
    // … 100. For 120 the step is 6.67, so 50 becomes 56.67 and then 57, or 43.33 and then 43 the
    // other way.
    const Case cases[] = {
        {50, 0, true, false, false, std::nullopt},     // no delta: ignored
        {50, -120, false, false, false, std::nullopt}, // the editor scrolls
        {50, -120, false, true, true, std::nullopt},   // consumed, nothing else
        {50, -120, true, false, true, 57},             // up zooms in by 120 / 18
        {50, 120, true, false, true, 43},
        {50, -10, true, false, true, 52},              // at least 2
        {50, -1000, true, false, true, 58},            // at most 8
        {50, -120, true, true, true, 57},              // Ctrl wins over Shift
        {99.5, -120, true, false, true, 100},
        {100, -120, true, false, true, std::nullopt},  // already at 100: nothing changes
        {0, 120, true, false, true, std::nullopt},
    };
    for (const Case& c : cases) {
        const Wheel w = wheel(c.zoom, c.delta, c.ctrl, c.shift);
        EXPECT_EQ(w.consumed, c.consumed) << c.zoom << " " << c.delta << " ctrl " << c.ctrl << " shift " << c.shift;
        EXPECT_EQ(w.zoom, c.next) << c.zoom << " " << c.delta << " ctrl " << c.ctrl << " shift " << c.shift;
    }
}

}  // namespace
}  // namespace korvani
