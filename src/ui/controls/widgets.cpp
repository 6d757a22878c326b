// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "ui/controls/widgets.h"

#include "ui/theme/theme.h"

#include <QPainter>
#include <QPalette>

namespace korvani {

// Small building blocks for the window: a label factory, two palette helpers and two thin painted
// widgets. Colours go through each widget's palette, except in ProgressLine, which paints itself.
QLabel* makeLabel(const QString& text, const QFont& font, QRgb colour, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Keeps QLabel from guessing at rich text, so markup in a title shows as typed.
    label->setTextFormat(Qt::PlainText);
    setTextColour(label, colour);
    return label;
}

void setTextColour(QWidget* widget, QRgb colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, theme::rgb(colour));
    // Labels draw with WindowText, input fields with Text; setting both makes the helper fit
    // either.
    palette.setColor(QPalette::Text, theme::rgb(colour));
    widget->setPalette(palette);
}

void setBackground(QWidget* widget, QRgb colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, theme::rgb(colour));
    widget->setPalette(palette);
    // Without this a child widget does not paint its Window colour and the parent shows through.
    widget->setAutoFillBackground(true);
}

Divider::Divider(Qt::Orientation orientation, QRgb colour, QWidget* parent) : QWidget(parent) {
    setBackground(this, colour);
    if (orientation == Qt::Horizontal)
        setFixedHeight(1);
    else
        setFixedWidth(1);
}

ProgressLine::ProgressLine(QWidget* parent) : QProgressBar(parent) {
    setRange(0, 100);
    setTextVisible(false);
    setFixedHeight(3);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ProgressLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF track = rect();
    const qreal radius = track.height() / 2.0;
    painter.setBrush(theme::rgb(theme::colour::meterTrack));
    painter.drawRoundedRect(track, radius, radius);
    // An empty range counts as 0. After reset() Qt's value lies one below the minimum, so -1 in 0
    // to 100 gives -0.01 and just the track is drawn. A value of 25 on a 200 px track fills 50 px.
    const double fraction = maximum() > minimum() ? double(value() - minimum()) / (maximum() - minimum()) : 0.0;
    if (fraction <= 0) return;
    painter.setBrush(theme::rgb(theme::colour::accent));
    painter.drawRoundedRect(QRectF(track.left(), track.top(), track.width() * std::min(1.0, fraction), track.height()),
                            radius, radius);
}

}  // namespace korvani
