// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "ui/controls/accessibility.h"

#include <QAbstractButton>
#include <QProgressBar>
#include <QAccessibleWidget>
#include <QWidget>

namespace korvani::accessibility {

namespace {

// Stores the role, states and value text of painted controls as dynamic properties on the widget
// itself and answers assistive technology from them. The setters write a property and then send Qt
// an event; the two interface classes read the properties back on each query, so they hold no copy
// that could go stale. The factory picks the interface by which property is present, so a control
// must be marked before Qt first asks for its interface. A new State needs its own name here, a
// bit in `announce` and a line in ControlInterface.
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
constexpr const char* kValueText = "kvnValueText";

// A meter: Qt reads a progress bar's number as its value; ours may read a word (the tier).
class MeterInterface : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit MeterInterface(QProgressBar* bar) : QAccessibleWidget(bar, QAccessible::ProgressBar) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        // The cast must stay: with two base classes the value part lies at another address than
        // the object, and a void pointer cannot be adjusted later.
        if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Value) return QAccessibleWidget::text(t);
        const QString text = widget()->property(kValueText).toString();
        // With the text "high" the value reads "high"; with an empty text and a bar at 73 it reads
        // "73".
        return text.isEmpty() ? QString::number(bar()->value()) : text;
    }
    QVariant currentValue() const override { return bar()->value(); }
    // A meter only displays, so a request to change its value is dropped.
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return bar()->maximum(); }
    QVariant minimumValue() const override { return bar()->minimum(); }
    QVariant minimumStepSize() const override { return 0; }

private:
    // The static cast holds because the factory makes this class only for a widget it has already
    // cast to QProgressBar.
    QProgressBar* bar() const { return static_cast<QProgressBar*>(widget()); }
};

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
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty() && button()) return button()->text();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        // The namespace must be spelled out: inside this class, plain `state` finds the method and
        // hides the free function.
        const auto on = [this](State which) { return accessibility::state(widget(), which); };
        if (on(State::Pressed)) s.pressed = true;
        if (on(State::Busy)) s.busy = true;
        if (on(State::HasPopup)) s.hasPopup = true;
        if (on(State::Selected)) {
            s.selectable = true;
            s.selected = true;
        }
        // Tests that the property exists, not that it is true. A control never given Expanded is
        // not expandable at all, while one set to false is expandable and collapsed.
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
        // Placed first because Qt takes the first name as the default action.
        if (button() && button()->isEnabled()) names.prepend(pressAction());
        return names;
    }

    void doAction(const QString& action) override {
        // Enabled is checked again here, since the button may have been disabled after the action
        // names were read.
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
    if (widget == nullptr) return nullptr;
    // Checked before the role, so a progress bar with a value text becomes a meter even if it also
    // has a role. An empty text still counts as present.
    if (auto* bar = qobject_cast<QProgressBar*>(widget); bar != nullptr && bar->property(kValueText).isValid())
        return new MeterInterface(bar);
    // Null leaves the widget to Qt's other factories and its standard interfaces.
    if (!widget->property(kRole).isValid()) return nullptr;
    return new ControlInterface(widget);
}

// The bits tell which states changed, not their new values, so they are set to true for switching
// off as well. The new value is read from the property, which must therefore be written before
// this call.
void announce(QWidget* widget, State state) {
    if (!QAccessible::isActive()) return;
    QAccessible::State changed;
    switch (state) {
    case State::Pressed: changed.pressed = true; break;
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
    // The initialiser of a static local runs once, so calling `install` again adds no second
    // factory.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    (void)installed;
}

void setRole(QWidget* widget, QAccessible::Role role) { widget->setProperty(kRole, static_cast<int>(role)); }

void setState(QWidget* widget, State state, bool on) {
    // A missing property also reads as false. Without the second test, a first call with Expanded
    // and false would return here, and the control would not be reported as expandable.
    if (accessibility::state(widget, state) == on && widget->property(propertyName(state)).isValid()) return;
    widget->setProperty(propertyName(state), on);
    announce(widget, state);
}

bool state(const QWidget* widget, State state) { return widget->property(propertyName(state)).toBool(); }

void setValueText(QWidget* meter, const QString& text) {
    const QVariant before = meter->property(kValueText);
    if (before.isValid() && before.toString() == text) return;
    meter->setProperty(kValueText, text);
    // The first call only marks the widget as a meter; later changes of the text are announced.
    if (before.isValid() && QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(meter, meter->property("value"));
        QAccessible::updateAccessibility(&event);
    }
}

}  // namespace korvani::accessibility
