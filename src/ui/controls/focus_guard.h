// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace korvani {

// Keeps the keyboard focus of one window where the focus rules (ui/model/focus_rules.h) let
// it rest. Focus that lands on a button without the keyboard having chosen it (the window
// activated again after the file chooser, a list putting the focus back on a trigger that
// was clicked) goes to the window itself, which is also where the focus rests at start:
// Space then plays, and no button the user never reached answers it.
class FocusGuard : public QObject {
    Q_OBJECT

public:
    explicit FocusGuard(QWidget* window);

    // The button the keyboard reached last, if it still may take the focus back.
    QWidget* keyboardFocus() const { return keyboardFocus_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    QPointer<QWidget> keyboardFocus_;
};

}  // namespace korvani
