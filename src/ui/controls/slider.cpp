// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "ui/controls/slider.h"

#include "ui/model/focus_rules.h"
#include "ui/theme/theme.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace korvani {

// Draws the track and thumb itself and handles the mouse itself, leaving range, position and keys
// to QSlider. Painting turns the position into a point along the track and valueAt does the
// reverse for the pointer, so both must agree on the thumb's travel and on the flipped vertical
// direction. A drag lives in QSlider's slider-down flag, set on press, checked on move and cleared
// on release.
Slider::Slider(Qt::Orientation orientation, int minimum, int maximum, QWidget* parent)
    : QSlider(orientation, parent) {
    setRange(minimum, maximum);
    setSingleStep(1);
    // A tenth of the range, but at least 1: a range of 0 to 5 gives 5 / 10 = 0, which would not
    // move at all.
    setPageStep(std::max(1, (maximum - minimum) / 10));
    setFocusPolicy(focusPolicyFor(FocusRole::Field));
    setAttribute(Qt::WA_Hover);
}

// Across, the thumb gets a ring's width on either side, so the ring is not cut off there. sizeHint
// uses the same sum; change the two together.
void Slider::setLength(int pixels) {
    length_ = pixels;
    if (orientation() == Qt::Horizontal)
        setFixedSize(length_, theme::size::sliderThumb + 2 * theme::size::sliderRing);
    else
        setFixedSize(theme::size::sliderThumb + 2 * theme::size::sliderRing, length_);
    updateGeometry();
}

QSize Slider::sizeHint() const {
    const int cross = theme::size::sliderThumb + 2 * theme::size::sliderRing;
    return orientation() == Qt::Horizontal ? QSize(length_, cross) : QSize(cross, length_);
}

void Slider::paintEvent(QPaintEvent*) {
    using namespace theme;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const bool horizontal = orientation() == Qt::Horizontal;
    const QRectF area = rect();
    const double length = horizontal ? area.width() : area.height();
    const double cross = (horizontal ? area.height() : area.width()) / 2;
    const double radius = size::sliderThumb / 2.0;
    const int steps = maximum() - minimum();
    double fraction = steps > 0 ? static_cast<double>(sliderPosition() - minimum()) / steps : 0.0;
    if (!horizontal) fraction = 1 - fraction;  // the largest value at the top
    // The centre stays one radius away from both ends: a 14 px thumb on a length of 120 runs from
    // 7 to 113.
    const double along = radius + fraction * (length - 2 * radius);
    const auto point = [&](double a, double c) { return horizontal ? QPointF(a, c) : QPointF(c, a); };

    const double half = size::sliderTrack / 2.0;
    const QRectF track = horizontal ? QRectF(0, cross - half, length, size::sliderTrack)
                                    : QRectF(cross - half, 0, size::sliderTrack, length);
    painter.setBrush(rgb(colour::sliderTrack));
    painter.drawRoundedRect(track, half, half);

    const QPointF centre = point(along, cross);
    if (underMouse() || hasFocus()) {
        painter.setBrush(withAlpha(colour::accent, size::sliderRingOpacity));
        painter.drawEllipse(centre, radius + size::sliderRing, radius + size::sliderRing);
    }
    painter.setBrush(rgb(colour::accent));
    painter.drawEllipse(centre, radius, radius);
}

// Inverse of the placement in paintEvent. On a horizontal length of 120 with a 14 px thumb and a
// range of 0 to 100, x = 60 gives (60 - 7) / 106 = 0.5, so 50; a pointer past an end gets that
// end's value.
int Slider::valueAt(QPointF position) const {
    const bool horizontal = orientation() == Qt::Horizontal;
    const double radius = theme::size::sliderThumb / 2.0;
    const double length = horizontal ? width() : height();
    const double travel = std::max(1.0, length - 2 * radius);
    double fraction = std::clamp(((horizontal ? position.x() : position.y()) - radius) / travel, 0.0, 1.0);
    if (!horizontal) fraction = 1 - fraction;
    return minimum() + static_cast<int>(std::lround(fraction * (maximum() - minimum())));
}

void Slider::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Down comes first, because QSlider emits sliderMoved only while the slider is down.
    setSliderDown(true);
    setSliderPosition(valueAt(event->position()));
    event->accept();
}

void Slider::mouseMoveEvent(QMouseEvent* event) {
    if (!isSliderDown()) {
        event->ignore();
        return;
    }
    setSliderPosition(valueAt(event->position()));
    event->accept();
}

void Slider::mouseReleaseEvent(QMouseEvent* event) {
    if (!isSliderDown()) {
        event->ignore();
        return;
    }
    setSliderDown(false);
    event->accept();
}

// Changes no value and does not put the slider down, so the release that follows is ignored; the
// reset is up to the signal's receiver.
void Slider::mouseDoubleClickEvent(QMouseEvent* event) {
    emit resetRequested();
    event->accept();
}

}  // namespace korvani
