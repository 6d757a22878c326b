// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "ui/model/focus_rules.h"

namespace korvani {

// Maps each focus role to the Qt policy that lets Tab, clicks or both reach a control, and decides
// whether focus that has arrived may stay.
Qt::FocusPolicy focusPolicyFor(FocusRole role) {
    switch (role) {
    case FocusRole::Button: return Qt::TabFocus;
    case FocusRole::Field: return Qt::StrongFocus;
    case FocusRole::Item: return Qt::ClickFocus;
    }
    return Qt::NoFocus;
}

bool keepsFocus(FocusRole role, Qt::FocusReason reason, bool keyboardHadIt) {
    if (role != FocusRole::Button) return true;
    switch (reason) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
    case Qt::PopupFocusReason: return true;
    // Mouse and window activation reasons end up here.
    default: return keyboardHadIt;
    }
}

}  // namespace korvani
