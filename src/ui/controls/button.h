// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "ui/theme/theme.h"

#include <QAbstractButton>

namespace korvani {

// The window's buttons, painted in the theme: the primary button (the export actions, the
// one loud element), the secondary button, the square icon button and the text link. Pressing moves the
// face down by 1 px; disabled buttons show at 35 % opacity. The icon is a ligature name of
// the icon font; it is painted, never part of the button's text or accessible name.
class Button : public QAbstractButton {
    Q_OBJECT

public:
    enum class Kind { Primary, Secondary, Icon, Link };

    Button(Kind kind, const QString& icon, const QString& text, QWidget* parent = nullptr);

    void setIconName(const QString& icon);
    const QString& iconName() const { return icon_; }
    void setTextPixelSize(int pixelSize);
    void setIconPixelSize(int pixelSize);
    // Square size of an icon button (31 to 34 px) or the height of a text button.
    void setExtent(int pixels);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    Kind kind_;
    QString icon_;
    int textPixelSize_ = 14;
    int iconPixelSize_ = 18;
    int extent_ = 34;
};

}  // namespace korvani
