// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <QAccessible>

class QWidget;

// Roles and states of the controls we paint ourselves, in one place. Qt gives its own widgets
// their roles; ours (buttons that are list rows, toggles, split buttons, meters) say what
// they are through these calls, so screen readers and tests find them by role and state.
namespace korvani::accessibility {

enum class State { Pressed, Expanded, Busy, HasPopup, Selected };

// Installs the interface factory for our controls; once per application, before the first
// window is shown.
void install();

// Call first in a control's constructor, before it sets a text or name: Qt makes and keeps a
// widget's interface the first time anything about it is announced.
void setRole(QWidget* widget, QAccessible::Role role);
// Sets or clears one state and tells assistive technology when it changed.
void setState(QWidget* widget, State state, bool on);
bool state(const QWidget* widget, State state);

// What a meter (a progress bar to assistive technology) reads as its value: `text`, or its
// number when empty. Call first in the meter's constructor, like setRole.
void setValueText(QWidget* meter, const QString& text);

}  // namespace korvani::accessibility
