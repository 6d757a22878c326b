// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <Qt>

namespace korvani {

// Where the keyboard focus may rest, and how it gets there. As on the desktop the window is
// drawn for, a pointer click presses a button without taking the focus: the focus stays
// where the keyboard put it (or with the window), so Space after a click plays instead of
// pressing the clicked button again.
enum class FocusRole {
    Button,  // push buttons, toggles, list rows, drop-down triggers: keyboard only
    Field,   // text and number fields, sliders: the pointer focuses them too
    Item,    // items of an open list or menu: reached by the arrows, never by Tab
};

Qt::FocusPolicy focusPolicyFor(FocusRole role);

// Whether a control keeps focus that arrives for `reason`. A button keeps what the keyboard
// gave it (Tab, Shift+Tab, a shortcut) and what an opening popup hands it; focus that is
// handed out otherwise (the window activated again after a dialog, a closing list putting
// the focus back) stays only on the button the keyboard had reached before
// (`keyboardHadIt`), and goes to the window itself elsewhere.
bool keepsFocus(FocusRole role, Qt::FocusReason reason, bool keyboardHadIt);

}  // namespace korvani
