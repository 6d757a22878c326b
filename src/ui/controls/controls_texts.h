// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <QString>

// The shared controls' own texts, German; shown through `shown` in the interface's language.
namespace korvani::texts {

// What a drop-down shows while none of its options is selected.
inline QString chooseOption() { return QStringLiteral("Bitte wählen"); }

}  // namespace korvani::texts
