// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <QColor>
#include <QWidget>

namespace korvani {

// A passive container painted as a rounded rectangle with a 1 px border: the analysis
// cards, the editor's boxes, the About card.
class CardFrame : public QWidget {
public:
    CardFrame(QRgb fill, QRgb border, qreal radius, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRgb fill_;
    QRgb border_;
    qreal radius_;
};

// The frame of what opens over the window (a drop-down's list, the key details): the list
// colours with a soft shadow below.
class PopupFrame : public QWidget {
public:
    explicit PopupFrame(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace korvani
