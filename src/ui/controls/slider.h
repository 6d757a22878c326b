// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <QSlider>

namespace korvani {

// The window's sliders (waveform zoom and gain, the mixer), painted in the theme: a 4 px
// rounded track and a 14 px accent thumb that gains a faint ring on hover and focus. A press
// jumps the thumb to the pointer; a double-click asks for the reset.
class Slider : public QSlider {
    Q_OBJECT

public:
    Slider(Qt::Orientation orientation, int minimum, int maximum, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // Length in the slider's direction.
    void setLength(int pixels);

signals:
    void resetRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    int valueAt(QPointF position) const;

    int length_ = 120;
};

}  // namespace korvani
