// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "ui/controls/music_sign.h"

#include <QPainter>
#include <QPainterPath>

namespace korvani {

namespace {

// Both signs on a 14-unit em, centred on the origin, scaled to the pixel size.
void sharp(QPainter& painter, const QColor& colour) {
    painter.setPen(QPen(colour, 1.2, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(QPointF(-1.9, -6.2), QPointF(-1.9, 6.6));
    painter.drawLine(QPointF(1.9, -6.6), QPointF(1.9, 6.2));
    // The bars rise to the right and are thicker than the stems, as engraved.
    painter.setPen(QPen(colour, 2.0, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(QPointF(-4.2, -1.2), QPointF(4.2, -3.2));
    painter.drawLine(QPointF(-4.2, 3.2), QPointF(4.2, 1.2));
}

void flat(QPainter& painter, const QColor& colour) {
    painter.setPen(QPen(colour, 1.3, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(QPointF(-2.6, -7.0), QPointF(-2.6, 5.9));
    QPainterPath bowl;
    bowl.moveTo(-2.6, 5.9);
    bowl.cubicTo(0.6, 4.0, 4.4, 1.4, 3.0, -0.6);
    bowl.cubicTo(1.8, -2.2, -0.8, -1.2, -2.6, 0.8);
    painter.setPen(QPen(colour, 1.7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(bowl);
}

}  // namespace

bool paintMusicSign(QPainter& painter, const QRectF& box, const QString& sign, int pixelSize, const QColor& colour) {
    const bool isSharp = sign == QStringLiteral("♯");
    if (!isSharp && sign != QStringLiteral("♭")) return false;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(box.center());
    const qreal scale = pixelSize / 14.0;
    painter.scale(scale, scale);
    if (isSharp) sharp(painter, colour);
    else flat(painter, colour);
    painter.restore();
    return true;
}

}  // namespace korvani
