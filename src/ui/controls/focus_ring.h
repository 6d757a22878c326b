// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <QPointer>
#include <QWidget>

namespace korvani {

// The focus ring of buttons and links: a 2 px accent outline 4 px outside the control,
// drawn on an overlay of the window (style sheets have no outline offset). It follows the
// focused control while it moves or scrolls, and shows only for keyboard focus.
class FocusRing : public QWidget {
    Q_OBJECT

public:
    explicit FocusRing(QWidget* window);

    QWidget* target() const { return target_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow(QWidget* focused, Qt::FocusReason reason);
    void place();
    void watchChain(bool on);

    QPointer<QWidget> target_;
    qreal radius_ = 7;
};

}  // namespace korvani
