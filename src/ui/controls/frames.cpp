// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "ui/controls/frames.h"

#include "ui/theme/theme.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>

namespace korvani {

using namespace theme;

namespace {

// Paints the rounded, bordered boxes of two plain containers through one helper. A card brings its
// own colours and radius, while a popup takes the theme's and adds a shadow as a graphics effect.
// The helper opens its own painter on the widget, so it belongs inside that widget's paint event.
void paintFrame(QWidget* widget, QRgb fill, QRgb border, qreal radius) {
    QPainter painter(widget);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(rgb(border), 1));
    painter.setBrush(rgb(fill));
    painter.drawRoundedRect(QRectF(widget->rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

}  // namespace

CardFrame::CardFrame(QRgb fill, QRgb border, qreal radius, QWidget* parent)
    : QWidget(parent), fill_(fill), border_(border), radius_(radius) {}

void CardFrame::paintEvent(QPaintEvent*) { paintFrame(this, fill_, border_, radius_); }

PopupFrame::PopupFrame(QWidget* parent) : QWidget(parent) {
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setOffset(0, size::selectShadowDrop);
    shadow->setBlurRadius(size::selectShadowBlur);
    shadow->setColor(withAlpha(colour::selectShadow, size::selectShadowOpacity));
    // The widget takes ownership of the effect, and its children are rendered through the effect
    // as well.
    setGraphicsEffect(shadow);
}

void PopupFrame::paintEvent(QPaintEvent*) {
    paintFrame(this, colour::selectListBackground, colour::selectListBorder, size::selectListRadius);
}

}  // namespace korvani
