// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "ui/model/transport_view.h"

#include <QAbstractButton>
#include <QWidget>

class QLabel;

namespace korvani {

class Slider;

// A round 34 px transport button with a filled icon: play (its own colours) or the
// metronome toggle (accent icon on a green face while pressed).
class RoundButton : public QAbstractButton {
    Q_OBJECT

public:
    enum class Kind { Play, Toggle };
    RoundButton(Kind kind, const QString& icon, QWidget* parent = nullptr);

    void setIconName(const QString& icon);
    const QString& iconName() const { return icon_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Kind kind_;
    QString icon_;
};

// The left part of the transport row: play, the metronome, and the mixer ("Audio" and
// "Klick" sliders with their read-outs) while the metronome is on. It draws a TransportView
// and reports presses and slider moves; values set from code report nothing.
class TransportControls : public QWidget {
    Q_OBJECT

public:
    explicit TransportControls(QWidget* parent = nullptr);

    void show(const TransportView& view);
    RoundButton* playButton() const { return play_; }
    RoundButton* metronomeButton() const { return metronome_; }

signals:
    void playPressed();
    void metronomePressed();
    void audioMixChanged(double mix);
    void clickMixChanged(double mix);

private:
    Slider* addMixSlider(const QString& caption, const char* name, const QString& tip, const QString& accessibleName,
                         QLabel** value);

    RoundButton* play_;
    RoundButton* metronome_;
    QWidget* mixer_;
    Slider* audio_;
    Slider* click_;
    QLabel* audioValue_;
    QLabel* clickValue_;
};

}  // namespace korvani
