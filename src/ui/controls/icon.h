// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "ui/theme/theme.h"

#include <QColor>
#include <QString>
#include <QWidget>

class QPainter;
class QRectF;

namespace korvani {

// Draws one icon of the icon font, addressed by its ligature name, centred in `box`.
void paintIcon(QPainter& painter, const QRectF& box, const QString& name, int pixelSize, const QColor& colour,
               theme::IconStyle style = theme::IconStyle::Outlined);

// A painted icon. The ligature name is never its text, so it never reaches a screen reader;
// decorative icons stay nameless.
class IconGlyph : public QWidget {
    Q_OBJECT

public:
    IconGlyph(const QString& name, int pixelSize, QRgb colour, QWidget* parent = nullptr,
              theme::IconStyle style = theme::IconStyle::Outlined);

    void setName(const QString& name);
    const QString& name() const { return name_; }
    void setColour(QRgb colour);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString name_;
    int pixelSize_;
    QColor colour_;
    theme::IconStyle style_;
};

}  // namespace korvani
