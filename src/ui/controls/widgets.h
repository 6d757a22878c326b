// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <QFont>
#include <QLabel>
#include <QProgressBar>
#include <QRgb>
#include <QWidget>

namespace korvani {

// A label in one of the theme's fonts and colours. Labels take no clicks, so a label on a
// button or a row never swallows its press.
QLabel* makeLabel(const QString& text, const QFont& font, QRgb colour, QWidget* parent = nullptr);
void setTextColour(QWidget* widget, QRgb colour);
// Fills the widget's background with a theme colour.
void setBackground(QWidget* widget, QRgb colour);

// A 1 px line in a theme colour, horizontal or vertical.
class Divider : public QWidget {
    Q_OBJECT

public:
    Divider(Qt::Orientation orientation, QRgb colour, QWidget* parent = nullptr);
};

// The thin progress bar of a list row: 3 px, track and accent fill. Qt's progress bar
// underneath, so assistive technology reads it as one.
class ProgressLine : public QProgressBar {
    Q_OBJECT

public:
    explicit ProgressLine(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace korvani
