// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "ui/controls/accessibility.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QWidget>

namespace korvani::accessibility {

namespace {

// Stores the role and states of painted controls as dynamic properties on the widget and presents
// them to assistive technology through Qt's accessibility interfaces. The role property written by
// setRole() makes factory() choose a ControlInterface, which reads the properties back whenever it
// is asked, so the widget is the only store. setState() writes a state and then announces the
// change.
const char* propertyName(State state) {
    switch (state) {
    case State::Pressed: return "kvnPressed";
    case State::Expanded: return "kvnExpanded";
    case State::Busy: return "kvnBusy";
    case State::HasPopup: return "kvnHasPopup";
    case State::Selected: return "kvnSelected";
    }
    return "";
}

constexpr const char* kRole = "kvnRole";

// Our painted controls: role and states from the widget's properties; buttons press on the
// default action, like Qt's own.
class ControlInterface : public QAccessibleWidget {
public:
    explicit ControlInterface(QWidget* widget)
        : QAccessibleWidget(widget, static_cast<QAccessible::Role>(widget->property(kRole).toInt())) {
        if (button()) addControllingSignal(QStringLiteral("clicked(bool)"));
    }

    // Read each time: a control may be given its role after the interface was made.
    QAccessible::Role role() const override {
        const QVariant role = widget()->property(kRole);
        return role.isValid() ? static_cast<QAccessible::Role>(role.toInt()) : QAccessibleWidget::role();
    }

    QString text(QAccessible::Text t) const override {
        // An accessible name set on the widget wins; the button's text only stands in when there
        // is none.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty() && button()) return button()->text();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        const auto on = [this](State which) { return accessibility::state(widget(), which); };
        if (on(State::Pressed)) s.pressed = true;
        if (on(State::Busy)) s.busy = true;
        if (on(State::HasPopup)) s.hasPopup = true;
        if (on(State::Selected)) {
            s.selectable = true;
            s.selected = true;
        }
        // An unset property differs from one set to false: without it the control is not
        // expandable at all, with false it is reported as collapsed.
        if (widget()->property(propertyName(State::Expanded)).isValid()) {
            s.expandable = true;
            s.expanded = on(State::Expanded);
            s.collapsed = !s.expanded;
        }
        if (const QAbstractButton* b = button(); b && b->isCheckable()) {
            s.checkable = true;
            s.checked = b->isChecked();
        }
        return s;
    }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (button() && button()->isEnabled()) names.prepend(pressAction());
        return names;
    }

    void doAction(const QString& action) override {
        // Checked again here because the button may have been disabled since its action names were
        // read. click() gives the same signals as a press by the user.
        if (action == pressAction() && button() && button()->isEnabled()) {
            button()->click();
            return;
        }
        QAccessibleWidget::doAction(action);
    }

private:
    QAbstractButton* button() const { return qobject_cast<QAbstractButton*>(widget()); }
};

QAccessibleInterface* factory(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    // Returning null leaves the object to Qt's other factories, so widgets without our role keep
    // their usual interface.
    if (widget == nullptr || !widget->property(kRole).isValid()) return nullptr;
    return new ControlInterface(widget);
}

void announce(QWidget* widget, State state) {
    if (!QAccessible::isActive()) return;
    QAccessible::State changed;
    switch (state) {
    case State::Pressed: changed.pressed = true; break;
    // The event carries which flags changed, not their new values; expanded and collapsed flip
    // together, so both are marked.
    case State::Expanded: changed.expanded = true; changed.collapsed = true; break;
    case State::Busy: changed.busy = true; break;
    case State::HasPopup: changed.hasPopup = true; break;
    case State::Selected: changed.selected = true; break;
    }
    QAccessibleStateChangeEvent event(widget, changed);
    QAccessible::updateAccessibility(&event);
}

}  // namespace

void install() {
    // The static's initialiser runs once, so repeated calls do not add the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    (void)installed;
}

void setRole(QWidget* widget, QAccessible::Role role) { widget->setProperty(kRole, static_cast<int>(role)); }

void setState(QWidget* widget, State state, bool on) {
    // An unset state reads as false, so without the validity test a first setState(..., false)
    // would be dropped, and a closed control would never be reported as collapsed.
    if (accessibility::state(widget, state) == on && widget->property(propertyName(state)).isValid()) return;
    widget->setProperty(propertyName(state), on);
    announce(widget, state);
}

bool state(const QWidget* widget, State state) { return widget->property(propertyName(state)).toBool(); }

}  // namespace korvani::accessibility
