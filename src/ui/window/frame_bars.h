// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <QWidget>

namespace korvani {

class Button;

// The header bar (58 px): product icon, divider and edition name at the left, the product
// mark in the centre, the About button at the right.
class HeaderBar : public QWidget {
    Q_OBJECT

public:
    explicit HeaderBar(QWidget* parent = nullptr);
    Button* aboutButton() const { return about_; }

protected:
    // Its divider is its own bottom line, within its 58 px.
    void paintEvent(QPaintEvent* event) override;

private:
    Button* about_;
};

// The status bar (26 px): the local-processing mark, its line, and the version.
class StatusBar : public QWidget {
    Q_OBJECT

public:
    explicit StatusBar(const QString& version, QWidget* parent = nullptr);

protected:
    // Its divider is its own top line, within its 26 px.
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace korvani
