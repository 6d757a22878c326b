// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <QString>

// The native commands' own texts, in the language the window asked for: they answer in
// German or English themselves, unlike the rest of the program.
namespace korvani::texts {

inline QString saveExportTitle(bool german) { return german ? QStringLiteral("KVN-Export speichern") : QStringLiteral("Save KVN export"); }
inline QString wavFilter() { return QStringLiteral("WAV Audio"); }
inline QString zipFilter(bool german) { return german ? QStringLiteral("ZIP-Archiv") : QStringLiteral("ZIP Archive"); }
inline QString notAFileSystemPath(bool german, const QString& shown) {
    return german ? QStringLiteral("Kein Pfad im Dateisystem: %1").arg(shown) : QStringLiteral("Not a file system path: %1").arg(shown);
}
inline QString unsupportedExportExtension(bool german) {
    return german ? QStringLiteral("Nicht unterstützte Export-Dateiendung.") : QStringLiteral("Unsupported export extension.");
}

}  // namespace korvani::texts
