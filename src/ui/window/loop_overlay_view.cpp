// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "ui/window/loop_overlay_view.h"

#include "session/track.h"
#include "ui/controls/accessibility.h"
#include "ui/i18n/shown_text.h"
#include "ui/theme/theme.h"
#include "ui/window/window_texts.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace korvani {

namespace {

// Reads the value as 0xAARRGGBB: fromRgba keeps the top byte as alpha, which a QColor built
// straight from the number would drop. 0x80FF0000 gives a half-transparent red.
QColor argb(std::uint32_t value) { return QColor::fromRgba(value); }

QFont labelFont() { return theme::textFont(10, theme::Weight::SemiBold); }

}  // namespace

// The view becomes the parent, so Qt deletes the overlay with it. The source callback is kept and
// asked again at each refresh, paint and mouse step, so no track pointer outlives a call. The
// slices are the one thing cached, and they stay as they were until the next refresh.
LoopOverlayView::LoopOverlayView(std::function<Source()> source, QWidget* view)
    : QWidget(view), source_(std::move(source)) {
    accessibility::setRole(this, QAccessible::Graphic);
    setObjectName(QStringLiteral("loop-overlay"));
    setAccessibleName(shown(texts::loopRangesName()));
    setAttribute(Qt::WA_TranslucentBackground);
    // Without tracking, moves would arrive only while a button is held and hovering would
    // highlight nothing.
    setMouseTracking(true);
    setGeometry(view->rect());
    view->installEventFilter(this);
    raise();
}

bool LoopOverlayView::eventFilter(QObject* watched, QEvent* event) {
    // Laid over the view at its size.
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        // Qt has already given the parent its new size when this event is sent, so its rect is the
        // new one.
        setGeometry(parentWidget()->rect());
        refresh();
    }
    return QWidget::eventFilter(watched, event);
}

// Painting and the click test both build their state here, so the slice drawn as active is judged
// by the same values as the one a click stops.
OverlayState LoopOverlayView::state(const Track& track, bool previewActive) const {
    return {waveform::range(track), previewActive, track.loopStart, track.loopEnd};
}

void LoopOverlayView::refresh() {
    const Source source = source_();
    slices_ = source.track != nullptr ? previewSlices(*source.track) : std::vector<LoopPreviewSegment>{};
    if (slices_.empty()) {
        // With no slices left, no index may stay highlighted.
        hovered_ = -1;
        unsetCursor();
    }
    update();
}

void LoopOverlayView::paintEvent(QPaintEvent*) {
    const Source source = source_();
    if (source.track == nullptr || slices_.empty()) return;
    QPainter painter(this);
    const QFont font = labelFont();
    const QFontMetricsF metrics(font);
    // Text is measured with the font that draws it, so the label boxes fit their text.
    const std::vector<OverlaySlice> drawn =
        layOutSlices(slices_, state(*source.track, source.previewActive), width(), height(), hovered_,
                     [&metrics](const QString& text) { return metrics.horizontalAdvance(text); });
    painter.setFont(font);
    for (const OverlaySlice& s : drawn) {
        painter.fillRect(QRectF(s.band.x, s.band.y, s.band.width, s.band.height), argb(s.fill));
        painter.setPen(QPen(argb(s.edge), s.edgeWidth));
        painter.drawLine(QPointF(s.leftLine, 0), QPointF(s.leftLine, height()));
        if (s.rightLine) painter.drawLine(QPointF(*s.rightLine, 0), QPointF(*s.rightLine, height()));
        if (!s.label) continue;
        const QRectF box(s.label->box.x, s.label->box.y, s.label->box.width, s.label->box.height);
        painter.fillRect(box, argb(s.label->boxColour));
        painter.setPen(argb(s.label->textColour));
        const double textWidth = metrics.horizontalAdvance(s.label->text);
        // drawText takes the left end of the baseline: a box centred at 120 with text 30 wide
        // starts at 105.
        painter.drawText(QPointF(box.center().x() - textWidth / 2, s.label->baseline), s.label->text);
    }
}

void LoopOverlayView::hover(int index) {
    // Moves within one slice end here, so the overlay repaints only when the slice changes.
    if (index == hovered_) return;
    hovered_ = index;
    if (index >= 0) setCursor(Qt::PointingHandCursor);
    else unsetCursor();
    update();
}

void LoopOverlayView::mouseMoveEvent(QMouseEvent* event) {
    const Source source = source_();
    if (source.track == nullptr) return hover(-1);
    const auto slice = sliceAt(slices_, waveform::range(*source.track), event->position().x(), width());
    hover(slice ? slice->index : -1);
}

void LoopOverlayView::leaveEvent(QEvent* event) {
    hover(-1);
    QWidget::leaveEvent(event);
}

void LoopOverlayView::mousePressEvent(QMouseEvent* event) {
    // Pressing another button while the left one is held clears this, which cancels the click.
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();  // nothing reaches the waveform view
}

void LoopOverlayView::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    // Qt sends the release here even when the pointer has left the overlay; letting go outside
    // asks for nothing.
    if (!pressed_ || event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
    pressed_ = false;
    const Source source = source_();
    if (source.track == nullptr) return;
    const auto slice = sliceAt(slices_, waveform::range(*source.track), event->position().x(), width());
    if (!slice) return;
    // An active slice that is not playing asks for its preview again.
    if (source.playing && isActiveSlice(*slice, state(*source.track, source.previewActive))) emit stopRequested();
    else emit previewRequested(static_cast<double>(slice->startSample), static_cast<double>(slice->endSample));
    // Directly connected slots have run by now, so the redraw reads the state they left.
    refresh();
}

// Qt passes an ignored wheel event on to the parent widget.
void LoopOverlayView::wheelEvent(QWheelEvent* event) {
    // Left to the waveform view under it, which zooms, swallows or lets the editor scroll.
    event->ignore();
}

}  // namespace korvani
