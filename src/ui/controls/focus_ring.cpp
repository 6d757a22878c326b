// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "ui/controls/focus_ring.h"

#include "ui/theme/theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QPainter>

namespace korvani {

namespace {

// Draws one outline around the button, or other widget that asks for it, that got the focus by
// keyboard. An event filter on the whole application feeds follow(), which picks the target, and
// place(), which lays the overlay over it or hides it. The target is held weakly, so it turns null
// by itself when the control is deleted.
constexpr int kMargin = theme::size::focusRingOffset + theme::size::focusRingWidth;

// Widgets that are not buttons opt in through the property; where it is unset, the invalid
// QVariant reads as false.
bool wantsRing(const QWidget* widget) {
    return qobject_cast<const QAbstractButton*>(widget) != nullptr || widget->property("kvnFocusRing").toBool();
}

}  // namespace

FocusRing::FocusRing(QWidget* window) : QWidget(window) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
    qApp->installEventFilter(this);
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget != nullptr && widget == QApplication::focusWidget())
            follow(widget, static_cast<QFocusEvent*>(event)->reason());
    } else if (event->type() == QEvent::FocusOut && watched == target_.data()) {
        follow(nullptr, Qt::OtherFocusReason);
    } else if (target_ != nullptr && watched != this) {
        // The events of other widgets count too: when an ancestor scrolls, the target shifts in
        // the window without a move event of its own. The ring's own events are excluded above, or
        // place() would trigger itself.
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::EnabledChange: place(); break;
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FocusRing::follow(QWidget* focused, Qt::FocusReason reason) {
    const bool keyboard = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                          reason == Qt::ShortcutFocusReason;
    // Focus by mouse, popup or window activation clears the target. The window check also serves
    // place(), whose mapTo() needs the ring's parent to be an ancestor of the target.
    if (focused != nullptr && (!keyboard || !wantsRing(focused) || focused->window() != window())) focused = nullptr;
    target_ = focused;
    if (target_ != nullptr) {
        const QVariant radius = target_->property("kvnRadius");
        radius_ = (radius.isValid() ? radius.toReal() : theme::size::buttonRadius) + theme::size::focusRingOffset;
    }
    place();
}

void FocusRing::place() {
    if (target_ == nullptr || !target_->isVisible()) {
        hide();
        return;
    }
    const QPoint topLeft = target_->mapTo(parentWidget(), QPoint(0, 0));
    setGeometry(QRect(topLeft, target_->size()).adjusted(-kMargin, -kMargin, kMargin, kMargin));
    raise();
    show();
    update();
}

void FocusRing::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen straddles its path, so the path moves in by half the width; a 2 px pen needs 1 px, or
    // its outer half would be clipped.
    const qreal half = theme::size::focusRingWidth / 2.0;
    painter.setPen(QPen(theme::rgb(theme::colour::accent), theme::size::focusRingWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), radius_, radius_);
}

}  // namespace korvani
