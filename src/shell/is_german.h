// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <QString>

namespace korvani {

// Whether a language text means German: "de", or "de-…"/"de_…", trimmed and in any ASCII
// letter case. Chooses the language of the shell's dialogs and failure texts.
bool isGerman(const QString& language);

}  // namespace korvani
