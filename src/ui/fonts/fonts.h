// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <QString>

namespace korvani::fonts {

// Family names of the fonts compiled into the program.
inline QString text() { return QStringLiteral("Inter"); }
// Inter with equal-width digits, for numbers that change.
inline QString tabular() { return QStringLiteral("Inter Tabular"); }
// Material Symbols Rounded, addressed by ligature name: outlined weight 400, filled weight 400,
// and filled weight 300 for the large album icon.
inline QString symbols() { return QStringLiteral("Korvani Symbols"); }
inline QString symbolsFilled() { return QStringLiteral("Korvani Symbols Filled"); }
inline QString symbolsLight() { return QStringLiteral("Korvani Symbols Light"); }

// Registers the compiled-in fonts with the application; true when every one loaded. Call after
// the QGuiApplication exists, on any thread; later calls return the first answer without
// loading again, and a call made while another thread registers them waits for it. The
// executable must embed the fonts (CMake: korvani_embed_fonts(<target>)); they are under
// :/fonts/, the product icon under :/brand/.
bool loadFonts();

}  // namespace korvani::fonts
