// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <QString>

// The native commands' own texts, in the language the window asked for: they answer in
// German or English themselves, unlike the rest of the program.
namespace korvani::texts {

// Supplies the wording for the export save dialog and the updater. Each function builds its text
// from its parameters alone, so no language setting is kept here and callers pass the flag on
// every call where the wording differs.
inline QString saveExportTitle(bool german) { return german ? QStringLiteral("KVN-Export speichern") : QStringLiteral("Save KVN export"); }
// Takes no flag because both languages share this text.
inline QString wavFilter() { return QStringLiteral("WAV Audio"); }
inline QString zipFilter(bool german) { return german ? QStringLiteral("ZIP-Archiv") : QStringLiteral("ZIP Archive"); }
inline QString notAFileSystemPath(bool german, const QString& shown) {
    // With a single arg call, percent sequences inside the shown text, such as "%20", are inserted
    // as they are and not treated as place markers.
    return german ? QStringLiteral("Kein Pfad im Dateisystem: %1").arg(shown) : QStringLiteral("Not a file system path: %1").arg(shown);
}
inline QString unsupportedExportExtension(bool german) {
    // The umlauts in these literals need the compiler to read this file as UTF-8.
    return german ? QStringLiteral("Nicht unterstützte Export-Dateiendung.") : QStringLiteral("Unsupported export extension.");
}

// The updater's question and failures.
inline QString updateAvailableTitle(bool german) { return german ? QStringLiteral("Update verfügbar") : QStringLiteral("Update available"); }
// The offered version comes first; swapping the two strings would still compile. Passing both to
// one arg call fills the markers in a single pass, so a "%2" within the offered text would not be
// replaced. Offered "2.0.0" over installed "1.9.0" reads "Version 2.0.0 is available (installed:
// 1.9.0)."
inline QString updateAvailableMessage(bool german, const QString& offered, const QString& installed) {
    return german ? QStringLiteral("Version %1 ist verfügbar (installiert: %2).\n\nJetzt aktualisieren? Die App startet danach neu.").arg(offered, installed)
                  : QStringLiteral("Version %1 is available (installed: %2).\n\nUpdate now? The app will restart afterwards.").arg(offered, installed);
}
inline QString updateNowButton(bool german) { return german ? QStringLiteral("Jetzt aktualisieren") : QStringLiteral("Update now"); }
inline QString updateLaterButton(bool german) { return german ? QStringLiteral("Später") : QStringLiteral("Later"); }
inline QString updateCheckNotStarted(bool german) {
    return german ? QStringLiteral("Update-Prüfung konnte nicht gestartet werden") : QStringLiteral("Update check could not be started");
}
// Has no place marker, so a caller cannot insert a cause with arg.
inline QString updateCheckFailed(bool german) { return german ? QStringLiteral("Update-Prüfung fehlgeschlagen") : QStringLiteral("Update check failed"); }
inline QString updateNotInstalled(bool german) {
    return german ? QStringLiteral("Update konnte nicht installiert werden") : QStringLiteral("Update could not be installed");
}

}  // namespace korvani::texts
