// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <QProgressBar>
#include <QRgb>

namespace korvani {

// A confidence meter: 4 px high, the theme's track, the fill in the level's colour. Qt has no
// meter role, so it is a progress bar to assistive technology, with the tier in its name and
// as its value text.
class Meter : public QProgressBar {
    Q_OBJECT

public:
    explicit Meter(QWidget* parent = nullptr);
    // "high" and "evidence" fill with the accent, "mid" and "low" with their warning colours.
    void setLevel(const QString& level);
    const QString& level() const { return level_; }
    // What assistive technology reads as the value (the key meter's tier); empty gives the
    // per cent.
    void setValueText(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString level_;
};

}  // namespace korvani
