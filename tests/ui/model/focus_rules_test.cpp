// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "ui/model/focus_rules.h"

#include <gtest/gtest.h>

namespace korvani {
namespace {

// A pointer click never focuses a button; focus handed out without the keyboard stays on a
// button only when the keyboard had reached it before. Fields and items keep every arrival.
TEST(FocusRules, ButtonsTakeTheFocusFromTheKeyboardOnly) {
    EXPECT_EQ(focusPolicyFor(FocusRole::Button) & Qt::ClickFocus, 0);
    EXPECT_NE(focusPolicyFor(FocusRole::Button) & Qt::TabFocus, 0);
    EXPECT_EQ(focusPolicyFor(FocusRole::Field), Qt::StrongFocus);
    EXPECT_EQ(focusPolicyFor(FocusRole::Item) & Qt::TabFocus, 0);

    const struct {
        Qt::FocusReason reason;
        bool keyboardHadIt;
        bool keeps;
    } kButton[] = {
        {Qt::TabFocusReason, false, true},           {Qt::BacktabFocusReason, false, true},
        {Qt::ShortcutFocusReason, false, true},      {Qt::PopupFocusReason, false, true},
        {Qt::ActiveWindowFocusReason, false, false}, {Qt::ActiveWindowFocusReason, true, true},
        {Qt::OtherFocusReason, false, false},        {Qt::OtherFocusReason, true, true},
        {Qt::MouseFocusReason, false, false},
    };
    for (const auto& c : kButton) {
        EXPECT_EQ(keepsFocus(FocusRole::Button, c.reason, c.keyboardHadIt), c.keeps) << c.reason << c.keyboardHadIt;
        EXPECT_TRUE(keepsFocus(FocusRole::Field, c.reason, c.keyboardHadIt));
        EXPECT_TRUE(keepsFocus(FocusRole::Item, c.reason, c.keyboardHadIt));
    }
}

}  // namespace
}  // namespace korvani
