// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "ui/window/waveform_view.h"

#include "session/track.h"
#include "ui/controls/accessibility.h"
#include "ui/controls/slider.h"
#include "ui/controls/widgets.h"
#include "ui/i18n/shown_text.h"
#include "ui/theme/theme.h"
#include "ui/window/window_texts.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

namespace korvani {

namespace {

using waveform::Range;

// Rounds to the nearest device pixel. Callers that tile areas round both edges and subtract,
// instead of rounding a width, so neighbours meet without gap or overlap: at ratio 1.5 the edges
// 0, 1, 2, 3 land on 0, 2, 3, 5, giving widths 2, 1, 2.
int pixels(double logical, qreal ratio) { return static_cast<int>(std::lround(logical * ratio)); }

// Fills and source-over blends of whole device pixels, written straight into the image. Qt
// hands every translucent fill of more than a few dozen rows to its thread pool, which for a
// thousand thin grid lines costs far more than the blending itself.
class Pixels {
public:
    // bits() first detaches the image from any copy that shares its data. The raw pointer then
    // holds only while the image lives and is neither reassigned nor copied and detached again.
    explicit Pixels(QImage& image)
        : bits_(image.bits()), stride_(image.bytesPerLine()), bounds_(image.rect()) {}

    // Writes opaque pixels: the alpha byte of `colour` is overwritten with 0xff, so a translucent
    // colour has to go through blend().
    void fill(const QRect& area, QRgb colour) {
        if (area.width() <= 0 || area.height() <= 0) return;  // intersected() would flip it
        // An area wholly outside the image gives an empty rectangle, whose bottom lies above its
        // top, so the loop does not run.
        const QRect r = area.intersected(bounds_);
        const QRgb value = 0xff000000u | colour;
        for (int y = r.top(); y <= r.bottom(); ++y) std::fill_n(row(y) + r.left(), r.width(), value);
    }

    // `colour` as 0xAARRGGBB.
    void blend(const QRect& area, QRgb colour) {
        if (area.width() <= 0 || area.height() <= 0) return;  // intersected() would flip it
        const QRect r = area.intersected(bounds_);
        // Premultiplied, no source channel exceeds the source's alpha, and scaled() returns at
        // most `keep`, so each sum stays within 255 and one 32-bit addition serves all four
        // channels without a carry between them. Half-transparent white 0x80ffffff becomes
        // 0x80808080 with keep 127; over opaque black that gives 0xff808080.
        const QRgb source = qPremultiply(colour);
        const uint keep = 255 - qAlpha(source);
        for (int y = r.top(); y <= r.bottom(); ++y) {
            QRgb* pixel = row(y) + r.left();
            for (int i = 0; i < r.width(); ++i) pixel[i] = source + scaled(pixel[i], keep);
        }
    }

private:
    // The stride counts bytes, so the offset is added to the byte pointer before the cast to
    // pixels.
    QRgb* row(int y) const { return reinterpret_cast<QRgb*>(bits_ + static_cast<qsizetype>(y) * stride_); }

    // Each of the four channels times a / 255, rounded, two channels at a time.
    static uint scaled(uint x, uint a) {
        // The mask leaves eight spare bits above each channel, and the largest product, 255 * 255
        // = 65025, still fits into sixteen. Adding t >> 8 and 0x80 before the shift gives the
        // rounded division by 255: 200 * 127 = 25400, plus 99 plus 128 is 25627, and >> 8 yields
        // 100 (exactly 99.6).
        uint t = (x & 0xff00ffu) * a;
        t = ((t + ((t >> 8) & 0xff00ffu) + 0x800080u) >> 8) & 0xff00ffu;
        // Alpha and green are shifted down for the same arithmetic, but their result already
        // stands in the upper byte of each half, so it is masked there and not shifted back.
        x = ((x >> 8) & 0xff00ffu) * a;
        x = (x + ((x >> 8) & 0xff00ffu) + 0x800080u) & 0xff00ff00u;
        return x | t;
    }

    uchar* bits_;
    qsizetype stride_;
    QRect bounds_;
};

// A container that asks for a reset on a double-click anywhere in it (its labels take no
// clicks, so a double-click on the read-out lands here too).
class ResetGroup : public QWidget {
public:
    explicit ResetGroup(QWidget* parent = nullptr) : QWidget(parent) {}
    // Assigned by the owner after construction; while it is empty a double-click is still accepted
    // and goes no further up to the parent.
    std::function<void()> reset;

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        if (reset) reset();
        event->accept();
    }
};

// The waveform box: #111412 with a 1 px border, radius 8; the view sits inside the border.
class WaveBox : public QWidget {
public:
    explicit WaveBox(QWidget* parent = nullptr) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(theme::rgb(theme::colour::waveBoxBorder), 1));
        painter.setBrush(theme::rgb(theme::colour::waveBox));
        // The half-pixel inset puts the middle of the 1 px pen on pixel centres. In a box 100 wide
        // the path runs from 0.5 to 99.5 and the stroke fills exactly the first and the last
        // pixel.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), theme::size::cardRadius,
                                theme::size::cardRadius);
    }
};

}  // namespace

// Paints back to front, so the order of the blocks below is the stacking order. On each early
// return the image has already been cleared and stays transparent.
void paintWaveform(QImage& image, const WaveformScene& scene, std::vector<waveform::Column>& columns) {
    using namespace theme;
    // The arithmetic in Pixels relies on 32-bit premultiplied pixels. A null image passes here and
    // is turned away below.
    Q_ASSERT(image.isNull() || image.format() == QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const Track* track = scene.track;
    // The order of the tests matters: the buffer is only dereferenced once hasAudio() has held,
    // and the check for channels makes front() valid further down.
    if (track == nullptr || !track->hasAudio() || image.isNull() || track->buffer->channels.empty()) return;
    const Range r = waveform::range(*track);
    if (r.span() <= 0) return;
    const DecodedAudio& audio = *track->buffer;

    // Drawn in device pixels, so every line and column lands on whole pixels at any density.
    const qreal ratio = image.devicePixelRatio();
    const int deviceWidth = image.width();
    const int deviceHeight = image.height();
    // The layout size may be fractional: 301 device pixels at ratio 1.5 are 200.67 units wide.
    const double w = deviceWidth / ratio;
    const double h = deviceHeight / ratio;
    const auto x = [&](double frame) { return waveform::frameX(frame, r, w); };
    // A full-height line `width` wide centred on x, kept inside the image so that a line at
    // either edge still shows. The nudge keeps a position computed as 299.99999… on pixel 300.
    const auto line = [&](double at, double width) {
        // At least one pixel, so a thin line does not round away at a low density.
        const int thickness = std::max(1, pixels(width, ratio));
        // At ratio 1.5 a line of width 1 is 2 pixels thick; at position 100 this gives floor(150 -
        // 1 + 0.5) = 149, so pixels 149 and 150 are covered.
        const int left = static_cast<int>(std::floor(at * ratio - thickness / 2.0 + 0.5 + 1e-6));
        // The inner max() keeps the upper bound from falling below the lower one, for which
        // std::clamp is undefined. In an image 600 wide, a one-pixel line at the right edge moves
        // from 600 to 599.
        return QRect(std::clamp(left, 0, std::max(0, deviceWidth - thickness)), 0, thickness, deviceHeight);
    };
    // If `to` does not lie right of `from`, the width is zero or negative and Pixels skips the
    // area.
    const auto span = [&](double from, double to) {
        const int left = pixels(from, ratio);
        return QRect(left, 0, pixels(to, ratio) - left, deviceHeight);
    };
    Pixels canvas(image);

    const int centre = std::max(1, pixels(size::waveLine, ratio));
    canvas.fill(QRect(0, static_cast<int>(std::floor(h / 2 * ratio - centre / 2.0 + 0.5)), deviceWidth, centre),
                colour::waveCentreLine);

    // The grid goes in before the shade and the loop band, so both tint the lines they cover.
    if (waveform::gridShown(scene.loopOrMetronome || track->loopEnabled, track->bpm)) {
        for (const waveform::Beat& beat :
             waveform::beats(r, track->start, waveform::beatPeriod(audio.sampleRate, track->bpm))) {
            canvas.blend(line(x(beat.frame), beat.bar ? size::waveBarLine : size::waveBeatLine),
                         beat.bar ? colour::waveBarLine : colour::waveBeatLine);
        }
    }

    const double startX = x(static_cast<double>(track->start));
    // With the start left of the view nothing is shaded; with the start right of it, the cut at w
    // shades the full width.
    if (startX > 0) canvas.blend(span(0, std::min(startX, w)), colour::waveShade);

    if (track->loopEnabled && track->loopEnd > track->loopStart) {
        const double from = x(static_cast<double>(track->loopStart));
        const double to = x(static_cast<double>(track->loopEnd));
        // Only the band is clamped; the edges are tested at their true positions. With w = 600, a
        // loop from -50 to 200 gets a band from 0 to 200 and one edge line at 200. A loop wholly
        // outside clamps to zero width and shows nothing.
        canvas.blend(span(std::clamp(from, 0.0, w), std::clamp(to, 0.0, w)), colour::waveLoopBand);
        for (double edge : {from, to})
            if (edge >= 0 && edge <= w) canvas.fill(line(edge, size::waveLine), colour::waveLoopEdge);
    }

    // Column x covers the frames from x to x + 1 of the mapping, so it fills that pixel column.
    const int count = static_cast<int>(std::ceil(w - 1e-9));
    // Only the first channel is scanned, with one column per layout unit. The loop below reads
    // `count` entries, so the scan has to leave at least that many. A width of 200.67 gives 201
    // columns, the last of which is cut off at the image's edge by Pixels.
    waveform::scanColumns(audio.channels.front(), r, count, track->start, columns);
    for (int column = 0; column < count; ++column) {
        const waveform::Column& c = columns[static_cast<std::size_t>(column)];
        const int left = pixels(column, ratio);
        // Top and bottom are rounded separately, like the column's sides. If both land on the same
        // row the height is 0 and nothing is filled, which leaves the layers below visible.
        const int top = pixels(waveform::columnY(c.hi, scene.gain, h), ratio);
        canvas.fill(QRect(left, top, pixels(column + 1, ratio) - left,
                          pixels(waveform::columnY(c.lo, scene.gain, h), ratio) - top),
                    c.beforeStart ? colour::waveColumnBeforeStart : colour::waveColumn);
    }

    // Drawn after the columns, so the start line and its flag stay readable over loud audio.
    if (startX >= 0 && startX <= w) {
        canvas.fill(line(startX, size::waveLine), colour::waveStartLine);
        const int flagLeft = pixels(waveform::flagLeft(startX, w), ratio);
        canvas.fill(QRect(flagLeft, 0, pixels(waveform::kFlagWidth, ratio), pixels(waveform::kFlagHeight, ratio)),
                    colour::waveFlag);
        // The text is the one layer Qt draws: at the image's density, in layout units.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(textFont(size::waveFlagText));
        painter.setPen(rgb(colour::waveFlagText));
        painter.drawText(QPointF(waveform::flagTextLeft(startX, w), waveform::kFlagBaseline), texts::sampleZeroFlag());
    }

    // The text painter has ended with the block above, so this direct write does not mix with
    // painting still in progress. Coming last, the play head lies over the flag as well.
    if (scene.playHead) {
        const double at = x(static_cast<double>(*scene.playHead));
        if (at >= 0 && at <= w) canvas.fill(line(at, size::waveLine), colour::wavePlayHead);
    }
}

// --- WaveformView ---

WaveformView::WaveformView(QWidget* parent) : QWidget(parent) {
    accessibility::setRole(this, QAccessible::Graphic);
    setObjectName(QStringLiteral("wave"));
    setAccessibleName(shown(texts::waveformName()));
    setFocusPolicy(Qt::NoFocus);
}

// The scene keeps the bare pointer, and later draws and paints read through it.
void WaveformView::setTrack(const Track* track) {
    scene_.track = track;
    if (track == nullptr) {
        // Forgetting the last inputs makes the next track draw in any case, and makes drawnRange()
        // empty until then.
        drawn_.reset();
        store_ = QImage();
        update();
        return;
    }
    draw();
}

void WaveformView::setGain(int gain) {
    // Clamping comes before draw() compares inputs, so a request beyond the limit that clamps to
    // the present gain causes no drawing.
    scene_.gain = waveform::clampGain(gain);
    draw();
}

void WaveformView::setLoopOrMetronome(bool on) {
    scene_.loopOrMetronome = on;
    draw();
}

void WaveformView::setPlayHead(std::optional<std::int64_t> frame) {
    scene_.playHead = frame;
    draw();
}

// Needs a track; draw() checks for one first. Whatever paintWaveform() newly comes to depend on
// must be added here and to Inputs, or a change of it will not cause a redraw.
WaveformView::Inputs WaveformView::currentInputs() const {
    const Track& track = *scene_.track;
    Inputs in;
    // Kept as an address for comparison only and never read through.
    in.audio = track.buffer.get();
    in.start = track.start;
    in.loop = track.loopEnabled;
    in.loopStart = track.loopStart;
    in.loopEnd = track.loopEnd;
    in.bpm = track.bpm;
    in.zoom = track.waveZoom;
    in.gain = scene_.gain;
    in.loopOrMetronome = scene_.loopOrMetronome;
    in.playHead = scene_.playHead;
    in.size = size();
    in.ratio = devicePixelRatioF();
    in.range = waveform::range(track);
    return in;
}

void WaveformView::draw() {
    if (scene_.track == nullptr || !scene_.track->hasAudio() || width() <= 0 || height() <= 0) return;
    Inputs in = currentInputs();
    if (drawn_ && *drawn_ == in) return;
    const QSize store(pixels(width(), in.ratio), pixels(height(), in.ratio));
    // The store is replaced only when its device size or density changes, for instance 400 x 100
    // units at ratio 1.5 need 600 x 150 pixels. Otherwise the same memory is reused, since
    // paintWaveform() clears it.
    if (store_.size() != store || store_.devicePixelRatio() != in.ratio) {
        store_ = QImage(store, QImage::Format_ARGB32_Premultiplied);
        store_.setDevicePixelRatio(in.ratio);
    }
    paintWaveform(store_, scene_, columns_);
    ++drawCount_;
    // Recorded before the signal, so a receiver that asks for drawnRange() gets the new range, and
    // one that calls draw() again returns at once on equal inputs.
    drawn_ = in;
    update();
    emit rangeDrawn(in.range);
}

void WaveformView::paintEvent(QPaintEvent*) {
    if (scene_.track == nullptr) return;
    // Moved to a screen of another density since the last drawing.
    if (drawn_ && drawn_->ratio != devicePixelRatioF()) draw();
    // A redraw just above also schedules another paint, but by then the recorded ratio matches, so
    // it does not repeat.
    if (store_.isNull() || !drawn_) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The box's inner corners, so that the shade and the band do not cover its rounded border.
    QPainterPath inner;
    const qreal radius = theme::size::cardRadius - 1;
    inner.addRoundedRect(QRectF(rect()), radius, radius);
    painter.setClipPath(inner);
    // The store carries its device pixel ratio, so drawing it at the origin covers the view's
    // logical size with one stored pixel per screen pixel.
    painter.drawImage(QPointF(0, 0), store_);
}

void WaveformView::resizeEvent(QResizeEvent*) { draw(); }

void WaveformView::wheelEvent(QWheelEvent* event) { handleWheel(event); }

bool WaveformView::handleWheel(QWheelEvent* event) {
    // Sideways movement counts only when there is no vertical one, because some platforms report
    // the wheel as horizontal while Shift is held. One notch up, y = 120, becomes a delta of -120.
    const QPoint angle = event->angleDelta();
    // Qt counts a turn up as positive; the rule, like pointer events, counts it negative.
    const double delta = -static_cast<double>(angle.y() != 0 ? angle.y() : angle.x());
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const double zoom = scene_.track != nullptr ? scene_.track->waveZoom : 0.0;
    const waveform::Wheel outcome = waveform::wheel(zoom, delta, modifiers.testFlag(Qt::ControlModifier),
                                                    modifiers.testFlag(Qt::ShiftModifier));
    // Ignoring the event lets Qt offer it to the parent, which can then scroll.
    if (!outcome.consumed) {
        event->ignore();
        return false;
    }
    event->accept();
    // An event can be consumed without yielding a zoom. Where there is one, the section passes it
    // to the zoom slider, so wheel and drag share one path through applyZoom().
    if (outcome.zoom && scene_.track != nullptr) emit zoomRequested(*outcome.zoom);
    return true;
}

// --- WaveformSection ---

namespace {

// kValueHeight and kValueGap enter both the slider length and the gain column's layout, so slider,
// gap and read-out together fill exactly size::waveHeight.
constexpr int kValueHeight = 12;
constexpr int kValueGap = 4;
constexpr int kLegendGap = 6;
constexpr int kStageGap = 10;

}  // namespace

WaveformSection::WaveformSection(QWidget* parent) : QWidget(parent) {
    using namespace theme;
    setObjectName(QStringLiteral("wave-section"));
    // The gain slider takes the column's height less its read-out; the zoom slider the same.
    const int sliderLength = size::waveHeight - kValueGap - kValueHeight;
    const QFont valueFont = numberFont(size::sliderValueText);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* heading = new QHBoxLayout;
    heading->setSpacing(kStageGap);
    heading->addWidget(makeLabel(shown(texts::startPointAndGrid()), textFont(13, Weight::SemiBold), colour::controlTextHover),
                       1);
    auto* zoomGroup = new ResetGroup(this);
    accessibility::setRole(zoomGroup, QAccessible::Grouping);
    zoomGroup->setObjectName(QStringLiteral("wave-zoom-group"));
    zoomGroup->setAccessibleName(shown(texts::waveZoomGroup()));
    zoomGroup->setToolTip(shown(texts::waveZoomTip()));
    auto* zoomRow = new QHBoxLayout(zoomGroup);
    zoomRow->setContentsMargins(0, 0, 0, 0);
    zoomRow->setSpacing(8);
    zoomValue_ = makeLabel(waveform::zoomText(0, 0, 0), valueFont, colour::sliderValue, zoomGroup);
    zoomValue_->setObjectName(QStringLiteral("wave-zoom-value"));
    zoomValue_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Reserves room for a wide read-out, so the slider beside it does not shift as the digits
    // change.
    zoomValue_->setMinimumWidth(QFontMetrics(valueFont).horizontalAdvance(QStringLiteral("9000×")));
    zoomRow->addWidget(zoomValue_);
    zoom_ = new Slider(Qt::Horizontal, 0, static_cast<int>(waveform::kZoomMax), zoomGroup);
    zoom_->setObjectName(QStringLiteral("wave-zoom"));
    zoom_->setToolTip(shown(texts::waveZoomTip()));
    zoom_->setAccessibleName(shown(texts::waveZoomName()));
    zoom_->setLength(sliderLength);
    zoomRow->addWidget(zoom_);
    heading->addWidget(zoomGroup, 0, Qt::AlignVCenter);
    layout->addLayout(heading);
    layout->addSpacing(kStageGap);

    auto* stage = new QHBoxLayout;
    stage->setSpacing(kStageGap);
    auto* waveColumn = new QVBoxLayout;
    waveColumn->setSpacing(kLegendGap);
    auto* box = new WaveBox(this);
    box->setObjectName(QStringLiteral("wave-box"));
    box->setFixedHeight(size::waveHeight);
    auto* boxLayout = new QVBoxLayout(box);
    // Leaves the 1 px border of the box uncovered. The box has the fixed height, so the view is 2
    // px lower.
    boxLayout->setContentsMargins(1, 1, 1, 1);
    view_ = new WaveformView(box);
    boxLayout->addWidget(view_);
    waveColumn->addWidget(box);
    auto* legends = new QHBoxLayout;
    start_ = makeLabel(waveform::emptyLegend(), numberFont(size::waveLegendText), colour::waveLegend, this);
    start_->setObjectName(QStringLiteral("wave-start"));
    end_ = makeLabel(waveform::emptyLegend(), numberFont(size::waveLegendText), colour::waveLegend, this);
    end_->setObjectName(QStringLiteral("wave-end"));
    legends->addWidget(start_);
    legends->addStretch(1);
    legends->addWidget(end_);
    waveColumn->addLayout(legends);
    stage->addLayout(waveColumn, 1);

    auto* gainColumn = new ResetGroup(this);
    gainColumn->setObjectName(QStringLiteral("wave-gain-column"));
    gainColumn->setFixedSize(size::waveGainColumn, size::waveHeight);
    auto* gainLayout = new QVBoxLayout(gainColumn);
    gainLayout->setContentsMargins(0, 0, 0, 0);
    gainLayout->setSpacing(kValueGap);
    gain_ = new Slider(Qt::Vertical, waveform::kGainMin, waveform::kGainMax, gainColumn);
    gain_->setObjectName(QStringLiteral("wave-gain"));
    gain_->setToolTip(shown(texts::waveGainTip()));
    gain_->setAccessibleName(shown(texts::waveGainName()));
    gain_->setLength(sliderLength);
    gain_->setFixedWidth(size::waveGainColumn);
    gainLayout->addWidget(gain_);
    gainValue_ = makeLabel(waveform::gainText(waveform::kGainMin), valueFont, colour::sliderValue, gainColumn);
    gainValue_->setObjectName(QStringLiteral("wave-gain-value"));
    gainValue_->setAlignment(Qt::AlignCenter);
    gainValue_->setFixedHeight(kValueHeight);
    gainLayout->addWidget(gainValue_);
    stage->addWidget(gainColumn, 0, Qt::AlignTop);
    layout->addLayout(stage);

    // The connections are made after all widgets are set up, so nothing done above reaches
    // applyZoom() or applyGain().
    connect(zoom_, &QAbstractSlider::valueChanged, this, &WaveformSection::applyZoom);
    // Setting a slider to the value it already has emits nothing, so the second branch applies the
    // reset directly. That matters for a stored zoom of 0.3: the slider shows it as 0, yet a reset
    // must still report 0.
    const auto resetZoom = [this] {
        if (zoom_->value() != 0)
            zoom_->setValue(0);
        else
            applyZoom(0);
    };
    connect(zoom_, &Slider::resetRequested, this, resetZoom);
    zoomGroup->reset = resetZoom;
    // setValue() bounds the value to the slider's range and emits only on a change, so a wheel
    // turn at the limit ends here.
    connect(view_, &WaveformView::zoomRequested, zoom_, &QAbstractSlider::setValue);

    connect(gain_, &QAbstractSlider::valueChanged, this, &WaveformSection::applyGain);
    const auto resetGain = [this] {
        if (gain_->value() != waveform::kGainMin)
            gain_->setValue(waveform::kGainMin);
        else
            applyGain(waveform::kGainMin);
    };
    connect(gain_, &Slider::resetRequested, this, resetGain);
    gainColumn->reset = resetGain;

    // The legends follow completed drawings and so match the range visible in the view.
    connect(view_, &WaveformView::rangeDrawn, this, &WaveformSection::showLegends);
}

void WaveformSection::showTrack(const Track* track) {
    // Set before the view draws, because the drawing's rangeDrawn signal leads to showLegends(),
    // which reads it.
    track_ = track;
    if (track != nullptr) {
        // Without the blocker, showing a track would count as a user's move: a stored zoom of 12.6
        // puts the slider on 13, and applyZoom() would report 13 back. The read-out is therefore
        // set by hand, from the unrounded zoom.
        const QSignalBlocker blocker(zoom_);
        zoom_->setValue(static_cast<int>(std::lround(waveform::clampZoom(track->waveZoom))));
        zoomValue_->setText(waveform::zoomText(*track));
    }
    view_->setTrack(track);
}

void WaveformSection::setLoopOrMetronome(bool on) { view_->setLoopOrMetronome(on); }

void WaveformSection::setPlayHead(std::optional<std::int64_t> frame) { view_->setPlayHead(frame); }

void WaveformSection::draw() { view_->draw(); }

int WaveformSection::gain() const { return gain_->value(); }

// Computed afresh from the track, so it can be ahead of the view's drawnRange() until the next
// drawing.
waveform::Range WaveformSection::visibleRange() const {
    return track_ != nullptr ? waveform::range(*track_) : waveform::Range{};
}

void WaveformSection::applyZoom(int value) {
    const double zoom = waveform::clampZoom(value);
    // With no audio there is nothing to store a zoom for: the read-out shows its empty state and
    // no signal goes out.
    if (track_ == nullptr || !track_->hasAudio()) {
        zoomValue_->setText(waveform::zoomText(0, 0, 0));
        return;
    }
    emit zoomChanged(zoom);
    // From the slider, not the track: the read-out follows the control whoever stores it.
    const std::int64_t frames = track_->buffer->frames();
    zoomValue_->setText(
        waveform::zoomText(frames, waveform::zoomSamples(frames, track_->buffer->sampleRate, zoom), zoom));
    // The view takes the zoom from the track, so this shows the new range only if the receiver of
    // zoomChanged has stored it during the emit; a queued connection would come too late. If the
    // receiver has already redrawn, the inputs are equal and the call does nothing.
    view_->draw();
}

void WaveformSection::applyGain(int value) {
    gainValue_->setText(waveform::gainText(value));
    view_->setGain(value);
}

void WaveformSection::showLegends(waveform::Range range) {
    if (track_ == nullptr || !track_->hasAudio()) return;
    const int rate = track_->buffer->sampleRate;
    const QString start = waveform::legendText(range.a, rate);
    const QString end = waveform::legendText(range.b, rate);
    // Each new play head position draws and arrives here even when the range is the same, so
    // unchanged labels are left alone.
    if (start_->text() != start) start_->setText(start);
    if (end_->text() != end) end_->setText(end);
}

}  // namespace korvani
