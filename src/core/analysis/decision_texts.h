// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <QString>

namespace korvani::texts {

// The German texts of the analysis decisions (the tempo and key ratings and their notes);
// the translation layer turns them into English when they are shown, so they are also the
// identities the interface compares.
inline QString veryConfident() { return QStringLiteral("Sehr sicher ✓"); }
inline QString confidentlyDetected() { return QStringLiteral("Sicher erkannt"); }
inline QString goodAgreement() { return QStringLiteral("Gute Übereinstimmung"); }
inline QString pleaseCheck() { return QStringLiteral("Bitte kurz prüfen"); }
inline QString keyAmbiguous() { return QStringLiteral("Tonart nicht eindeutig"); }
inline QString setManually() { return QStringLiteral("Manuell festgelegt"); }
inline QString setItManually() { return QStringLiteral("Manuell festlegen"); }
inline QString analyzing() { return QStringLiteral("Analyse läuft"); }
inline QString bpmConfirmed() { return QStringLiteral("BPM bestätigt"); }
inline QString checkBpm() { return QStringLiteral("BPM prüfen"); }
inline QString tempoVaries() {
    return QStringLiteral("Tempo variiert über den Track — ein festes DAW-Grid könnte nicht überall passen.");
}
// Not noStableStart: the session's notice of that name reads differently, and two inline
// functions of one name would leave only one of the texts in the program.
inline QString noStableStartAboveThreshold() {
    return QStringLiteral(
        "Kein stabiler Anfang oberhalb der Stille-Schwelle erkannt. Stille-Schwelle anpassen und Sample 0 neu "
        "analysieren.");
}

}  // namespace korvani::texts
