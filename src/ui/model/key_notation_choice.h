// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "core/analysis/musical_key.h"

#include <QString>

#include <array>

namespace korvani {

// The key card's notation buttons: ♯ and ♭ as one group, the wheel codes beside them as a
// second. Exactly one button of the two groups is pressed, the one of the shown notation.
struct NotationButton {
    KeyNotation notation;
    const char* id;  // the button's object name
    QString label;
    QString (*tooltip)();
    int group;  // index into notationGroups()
};

const std::array<NotationButton, 4>& notationButtons();
const std::array<QString (*)(), 2>& notationGroups();

}  // namespace korvani
