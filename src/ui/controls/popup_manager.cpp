// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "ui/controls/popup_manager.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

namespace korvani {

namespace {

bool contains(const QWidget* outer, const QObject* object) {
    for (auto* w = qobject_cast<const QWidget*>(object); w != nullptr; w = w->parentWidget())
        if (w == outer) return true;
    return false;
}

QWidget* firstFocusable(QWidget* root) {
    for (QWidget* child : root->findChildren<QWidget*>())
        if (child->isVisibleTo(root) && child->isEnabled() && (child->focusPolicy() & Qt::TabFocus)) return child;
    return root;
}

}  // namespace

PopupManager::PopupManager(QWidget* window) : QObject(window), window_(window) { qApp->installEventFilter(this); }

void PopupManager::open(QWidget* popup, QWidget* opener, Options options) {
    // Before closing another popup, which hands the focus back to where it came from.
    QWidget* focus = QApplication::focusWidget();
    const bool fromOther = !open_.empty();
    QPointer<QWidget> previous = fromOther ? open_.front().previousFocus : QPointer<QWidget>(focus);
    closeAll();
    if (previous != nullptr && previous->window() != window_) previous = nullptr;
    open_.push_back({popup, opener, previous, options});
    popup->show();
    popup->raise();
    if (options.modal || options.initialFocus != nullptr) {
        QWidget* focus = options.initialFocus != nullptr ? options.initialFocus : firstFocusable(popup);
        focus->setFocus(Qt::PopupFocusReason);
    }
}

void PopupManager::close(QWidget* popup) {
    for (auto it = open_.begin(); it != open_.end(); ++it) {
        if (it->popup != popup) continue;
        const Entry entry = *it;
        open_.erase(it);
        // The focus first, then the popup: hiding a popup that has the focus would pass it
        // on to the next control in the tab chain as if the user had pressed Tab.
        QWidget* focus = QApplication::focusWidget();
        if (focus == nullptr || focus->window() != window_ || contains(entry.popup, focus)) handBackFocus(entry);
        if (entry.popup != nullptr) entry.popup->hide();
        emit closed(popup);
        return;
    }
}

void PopupManager::closeAll() {
    while (!open_.empty()) close(open_.back().popup);
}

void PopupManager::handBackFocus(const Entry& entry) {
    QWidget* previous = entry.previousFocus;
    if (previous != nullptr && previous->isVisible() && previous->isEnabled())
        previous->setFocus(Qt::OtherFocusReason);
    else
        window_->setFocus(Qt::OtherFocusReason);
}

bool PopupManager::isOpen(const QWidget* popup) const {
    for (const Entry& entry : open_)
        if (entry.popup == popup) return true;
    return false;
}

const PopupManager::Entry* PopupManager::topEntry() const { return open_.empty() ? nullptr : &open_.back(); }

QWidget* PopupManager::top() const { return topEntry() != nullptr ? topEntry()->popup.data() : nullptr; }

bool PopupManager::insideTop(QPoint globalPosition) const {
    const Entry* entry = topEntry();
    if (entry == nullptr || entry->popup == nullptr) return false;
    const QWidget* inside = entry->options.card != nullptr ? entry->options.card : entry->popup.data();
    return inside->isVisible() && inside->rect().contains(inside->mapFromGlobal(globalPosition));
}

bool PopupManager::eventFilter(QObject* watched, QEvent* event) {
    const Entry* entry = topEntry();
    if (entry == nullptr || entry->popup == nullptr || !watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->window() != window_) return false;
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            close(entry->popup);
            return true;
        }
        // Nothing behind a modal popup takes keys while it is open.
        if (entry->options.modal && !contains(entry->popup, watched)) return true;
        return false;
    }
    case QEvent::ShortcutOverride:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            event->accept();
            return true;
        }
        return false;
    case QEvent::FocusIn:
        // The focus stays inside a modal popup; Tab from its last control comes back round.
        if (entry->options.modal && !contains(entry->popup, watched)) {
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (const Entry* top = topEntry(); top != nullptr && top->options.modal && top->popup != nullptr)
                        firstFocusable(top->options.card != nullptr ? top->options.card : top->popup.data())
                            ->setFocus(Qt::TabFocusReason);
                },
                Qt::QueuedConnection);
        }
        return false;
    case QEvent::MouseButtonPress:
        // By where the press is, not which widget has it: a press that a child of the popup
        // ignores travels on to its parents and would otherwise count as outside.
        if (!insideTop(static_cast<QMouseEvent*>(event)->globalPosition().toPoint())) {
            // A press outside closes the popup. Behind a modal one the press goes nowhere else;
            // outside a plain popup it still reaches what it was aimed at.
            const bool modal = entry->options.modal;
            const bool onOpener = entry->opener != nullptr && contains(entry->opener, watched);
            close(entry->popup);
            return modal || onOpener;
        }
        return false;
    default: return false;
    }
}

}  // namespace korvani
