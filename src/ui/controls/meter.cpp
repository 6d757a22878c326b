// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "ui/controls/meter.h"

#include "ui/controls/accessibility.h"
#include "ui/theme/theme.h"

#include <QPainter>

namespace korvani {

// A progress bar that paints itself and reads to assistive technology as a number or a word. The
// empty value text is set before anything else, so that the accessibility factory recognises the
// widget as a meter from its first announcement. The level only chooses the fill colour; the value
// sets its length.
Meter::Meter(QWidget* parent) : QProgressBar(parent) {
    accessibility::setValueText(this, QString());
    setRange(0, 100);
    setTextVisible(false);
    setFixedHeight(4);
    setMinimumWidth(60);
}

void Meter::setLevel(const QString& level) {
    if (level == level_) return;
    level_ = level;
    update();
}

void Meter::setValueText(const QString& text) { accessibility::setValueText(this, text); }

void Meter::paintEvent(QPaintEvent*) {
    using namespace theme;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF track = rect();
    const qreal radius = track.height() / 2.0;
    painter.setBrush(rgb(colour::meterTrack));
    painter.drawRoundedRect(track, radius, radius);
    // The divisor matches the range set in the constructor. A value of 75 on a 60 px track fills
    // 45 px; a bar not yet given a value holds -1 and is clamped to an empty track.
    const double fraction = std::clamp(value() / 100.0, 0.0, 1.0);
    if (fraction <= 0) return;
    // Any level other than these two, an empty one included, takes the accent.
    const QRgb fill = level_ == QLatin1String("mid")   ? colour::meterMid
                      : level_ == QLatin1String("low") ? colour::meterLow
                                                       : colour::accent;
    painter.setBrush(rgb(fill));
    painter.drawRoundedRect(QRectF(track.left(), track.top(), track.width() * fraction, track.height()), radius, radius);
}

}  // namespace korvani
