// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "ui/controls/focus_guard.h"

#include "ui/model/focus_rules.h"

#include <QApplication>
#include <QFocusEvent>

namespace korvani {

namespace {

// Watches focus arrivals throughout the application and sends focus that the rules reject back to
// the window. The rules know roles, which are derived here from each widget's focus policy, and
// also get the reason and whether the widget is the one the keyboard last reached.
FocusRole roleOf(const QWidget* widget) {
    switch (widget->focusPolicy()) {
    case Qt::TabFocus: return FocusRole::Button;
    case Qt::ClickFocus: return FocusRole::Item;
    default: return FocusRole::Field;
    }
}

}  // namespace

FocusGuard::FocusGuard(QWidget* window) : QObject(window), window_(window) {
    qApp->installEventFilter(this);
    window_->setFocus(Qt::OtherFocusReason);
}

bool FocusGuard::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::FocusIn || !watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    // The window is exempt, as it is where rejected focus goes.
    if (widget == window_ || widget->window() != window_) return false;
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (!keepsFocus(roleOf(widget), reason, widget == keyboardFocus_)) {
        // After this arrival has run its course: a focus change inside a focus event
        // would reach the widgets out of order.
        QMetaObject::invokeMethod(
            this,
            [this, target = QPointer<QWidget>(widget)] {
                // By the time this runs the widget may be deleted or the focus may have moved on;
                // a newer focus must stand.
                if (target != nullptr && target->hasFocus()) window_->setFocus(Qt::OtherFocusReason);
            },
            Qt::QueuedConnection);
        return false;
    }
    // Other reasons, such as window activation, leave the remembered widget unchanged.
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason)
        keyboardFocus_ = widget;
    else if (reason == Qt::MouseFocusReason)
        keyboardFocus_ = nullptr;
    return false;
}

}  // namespace korvani
