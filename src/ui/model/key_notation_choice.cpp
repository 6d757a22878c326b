// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "ui/model/key_notation_choice.h"

#include "ui/model/model_texts.h"

namespace korvani {

const std::array<NotationButton, 4>& notationButtons() {
    // A code's label is the code of A Minor, so the button shows what the notation looks like.
    static const std::array<NotationButton, 4> buttons = {{
        {KeyNotation::Sharp, "key-sharp", QStringLiteral("♯"), texts::showSharps, 0},
        {KeyNotation::Flat, "key-flat", QStringLiteral("♭"), texts::showFlats, 0},
        {KeyNotation::Camelot, "key-camelot", keyName({9, KeyMode::Minor}, KeyNotation::Camelot), texts::showCamelot, 1},
        {KeyNotation::OpenKey, "key-open-key", keyName({9, KeyMode::Minor}, KeyNotation::OpenKey), texts::showOpenKey, 1},
    }};
    return buttons;
}

const std::array<QString (*)(), 2>& notationGroups() {
    static const std::array<QString (*)(), 2> groups = {texts::sharpsOrFlats, texts::keyCodes};
    return groups;
}

}  // namespace korvani
