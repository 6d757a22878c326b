// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "ui/controls/icon.h"

#include <QPainter>

namespace korvani {

// Draws icons by writing their ligature names as text in the icon font. IconGlyph keeps the name,
// size, colour and style and passes them on at each repaint. The painter's font and pen are
// restored afterwards, so a caller can go on drawing with its own.
void paintIcon(QPainter& painter, const QRectF& box, const QString& name, int pixelSize, const QColor& colour,
               theme::IconStyle style) {
    painter.save();
    painter.setFont(theme::iconFont(pixelSize, style));
    painter.setPen(colour);
    painter.drawText(box, Qt::AlignCenter, name);
    painter.restore();
}

IconGlyph::IconGlyph(const QString& name, int pixelSize, QRgb colour, QWidget* parent, theme::IconStyle style)
    : QWidget(parent), name_(name), pixelSize_(pixelSize), colour_(theme::rgb(colour)), style_(style) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Relies on pixelSize_ being initialised already. The square does not depend on the name, so
    // setName() needs a repaint but no new layout.
    setFixedSize(sizeHint());
}

void IconGlyph::setName(const QString& name) {
    if (name == name_) return;
    name_ = name;
    update();
}

void IconGlyph::setColour(QRgb colour) {
    colour_ = theme::rgb(colour);
    update();
}

QSize IconGlyph::sizeHint() const { return {pixelSize_, pixelSize_}; }

void IconGlyph::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paintIcon(painter, rect(), name_, pixelSize_, colour_, style_);
}

}  // namespace korvani
