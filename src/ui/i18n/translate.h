// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <QString>

namespace korvani {

// The text to show for one of the program's German texts in the interface's language, "de"
// or "en" (language.h). German returns every text unchanged. English knows whole texts (the
// table, then the patterns), then texts the program joins from known parts (the composite
// rules); what it does not know is shown as it is, like file names and numbers. White space
// around a text is kept. An English text comes back unchanged, so texts may be translated
// again whenever they are set.
QString translateText(const QString& text, const QString& language);

}  // namespace korvani
