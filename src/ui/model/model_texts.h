// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <QString>

// The texts of what the widgets draw, German; they are also the identities the translation
// layer looks up. Texts of lower layers (the session's, the analysis decisions') are not
// repeated here.
namespace korvani::texts {

// Session list
inline QString checkKey() { return QStringLiteral("Tonart prüfen"); }
inline QString noTracksYet() { return QStringLiteral("Noch keine Tracks."); }
inline QString addSomeFiles() { return QStringLiteral("MP3, WAV, FLAC, OGG/OPUS, M4A oder AAC hinzufügen."); }
// Takes a bare number and has no separate singular or plural form: 1 gives "1 bereit", 3 gives "3
// bereit".
inline QString readyCount(qsizetype count) { return QStringLiteral("%1 bereit").arg(count); }
// The file name is joined on rather than filled in with arg(), so a name that itself contains "%1"
// comes through unchanged.
inline QString removeFile(const QString& fileName) { return fileName + QStringLiteral(" entfernen"); }

// Heading of the selected track
inline QString prepareTrack() { return QStringLiteral("TRACK VORBEREITEN"); }
inline QString reanalyze() { return QStringLiteral("Erneut analysieren"); }
inline QString analysisQueued() { return QStringLiteral("Analyse vorgemerkt"); }
inline QString analysing() { return QStringLiteral("Analyse läuft …"); }

// Tempo and key cards
inline QString halveOrDouble() { return QStringLiteral("Tempo halbieren oder verdoppeln"); }
// tempoFactors() stores the address of this function and of the three other factor tooltips, so
// each has to stay callable without arguments.
inline QString halfTempo() { return QStringLiteral("Halbes Tempo"); }
inline QString doubleTempo() { return QStringLiteral("Doppeltes Tempo"); }
// Second entry of tempoFactorGroups(), index 1, which the "two-thirds" and "three-halves" rows
// give as their group; moving it there would swap the accessible names.
inline QString thirdsGroup() { return QStringLiteral("Tempo mal 3/2 oder 2/3"); }
inline QString threeHalvesTempo() { return QStringLiteral("Tempo × 3/2 (z. B. 90 → 135)"); }
inline QString twoThirdsTempo() { return QStringLiteral("Tempo × 2/3 (z. B. 135 → 90)"); }
// The tempo arrives as finished text; fineTempoChip() formats the offered value first, so no
// rounding happens here.
inline QString fineMeasurement(const QString& bpm) { return QStringLiteral("Feinmessung: %1 BPM").arg(bpm); }
inline QString fineMeasurementTip() {
    return QStringLiteral("Über alle Beats des Tracks gemessen; ein Klick übernimmt das Tempo");
}
inline QString sharpsOrFlats() { return QStringLiteral("Tonart mit Kreuz oder b anzeigen"); }
inline QString showSharps() { return QStringLiteral("Tonart mit ♯ anzeigen (C#, F#, …)"); }
inline QString showFlats() { return QStringLiteral("Tonart mit ♭ anzeigen (Db, Gb, …)"); }
inline QString keyCodes() { return QStringLiteral("Tonart als Code anzeigen"); }
inline QString showCamelot() { return QStringLiteral("Tonart als Camelot-Code anzeigen (8A = A Minor)"); }
inline QString showOpenKey() { return QStringLiteral("Tonart als Open-Key-Code anzeigen (1m = A Minor)"); }
inline QString secondMethodBpm(const QString& bpm) { return QStringLiteral("Zweites Verfahren: %1 BPM").arg(bpm); }
// Only a "%" followed by a digit is a place marker for arg(), so the last sign stays as written:
// 87 gives "Sicherheit 87 %".
inline QString confidencePercent(int score) { return QStringLiteral("Sicherheit %1 %").arg(score); }
inline QString keyColon(const QString& status) { return QStringLiteral("Tonart: ") + status; }
inline QString crossCheckingKeyNote() { return QStringLiteral("Tonart wird unabhängig gegengeprüft …"); }

// Export panel
inline QString setBpmAndKeyForExport() { return QStringLiteral("BPM und Tonart für den Export festlegen"); }
inline QString exportWav() { return QStringLiteral("WAV exportieren"); }
inline QString exportSessionAsZip() { return QStringLiteral("Session als ZIP exportieren"); }
// Plain joining, in the order action, profile, description: "WAV exportieren", "X" and "Y" give
// "WAV exportieren für X · Y". Percent signs in the parts are therefore left alone.
inline QString exportTooltip(const QString& action, const QString& profile, const QString& description) {
    return action + QStringLiteral(" für ") + profile + QStringLiteral(" · ") + description;
}
inline QString headroomOffTip() { return QStringLiteral("Exportpegel unverändert lassen"); }
// `db` is the amount below full scale as a positive number, because the minus is part of the text:
// 1 reads "−1 dBFS", while −1 would show two signs.
inline QString headroomTip(int db) { return QStringLiteral("Nur wenn nötig auf maximal −%1 dBFS absenken").arg(db); }

// Transport
inline QString playFromCut() { return QStringLiteral("Ab Schnitt abspielen"); }
// transportView() swaps this in for playFromCut() as the play button's name while playback runs.
inline QString stopPlayback() { return QStringLiteral("Wiedergabe stoppen"); }

// Length line
inline QString perfectLoop(int bars, int beats) {
    // Each arg() fills the lowest marker still left, so bars must come before beats: 4 and 16 give
    // "4 Bars · 16 Beats · ✓ Perfect Loop".
    return QStringLiteral("%1 Bars · %2 Beats · ✓ Perfect Loop").arg(bars).arg(beats);
}
inline QString tooShortFor(const QString& bars, const QString& beats, const QString& ms, int nearest) {
    // The three texts go in with one call, which fills %1 to %3 in a single pass; %4 is then the
    // lowest marker left and takes `nearest`. Called the other way round, `nearest` would land in
    // %1. "3.98", "15.92", "40" and 4 read "3.98 Bars · 15.92 Beats · 40 ms zu kurz für 4 Bars".
    return QStringLiteral("%1 Bars · %2 Beats · %3 ms zu kurz für %4 Bars").arg(bars, beats, ms).arg(nearest);
}
// The direction lies in the words "zu lang", so `ms` should be a length without a sign; a minus in
// it would be printed as it is.
inline QString tooLongFor(const QString& bars, const QString& beats, const QString& ms, int nearest) {
    return QStringLiteral("%1 Bars · %2 Beats · %3 ms zu lang für %4 Bars").arg(bars, beats, ms).arg(nearest);
}
inline QString barsAndBeats(const QString& bars, const QString& beats) {
    return QStringLiteral("%1 Bars · %2 Beats").arg(bars, beats);
}

// Key details
inline QString closestKeysTip() { return QStringLiteral("Nächste und harmonisch passende Tonarten"); }
inline QString closest() { return QStringLiteral("Nah"); }
inline QString harmonic() { return QStringLiteral("Harmonisch"); }
inline QString keyBySection() { return QStringLiteral("Tonart je Abschnitt"); }
inline QString methodsDisagree() { return QStringLiteral("Analyseverfahren widersprechen sich"); }
inline QString sectionsDiffer() { return QStringLiteral("Abweichende Tonartkandidaten in einzelnen Abschnitten"); }
inline QString tuningVaries() { return QStringLiteral("Stimmungsmessungen streuen"); }
inline QString keyAnalysisIncomplete() { return QStringLiteral("Tonartanalyse unvollständig"); }
inline QString tuningIncomplete() { return QStringLiteral("Stimmungsmessung unvollständig"); }
inline QString crossCheckUnavailable() { return QStringLiteral("Tonart-Gegenprüfung nicht verfügbar"); }

// Sample 0
inline QString thresholdSensitive() { return QStringLiteral("−72 dB · empfindlich"); }
inline QString thresholdNormal() { return QStringLiteral("−60 dB · normal"); }
inline QString thresholdStrict() { return QStringLiteral("−48 dB · strikt"); }
// sampleZeroLine() passes the milliseconds already formatted with two decimals, such as "12.34".
inline QString sampleZeroRemoved(const QString& ms) { return QStringLiteral("Sample 0 automatisch · %1 ms entfernt").arg(ms); }

// Export and saving
inline QString preparingWavExport() { return QStringLiteral("WAV-Export wird vorbereitet …"); }
inline QString tracksExportedAsZip(qsizetype count) { return QStringLiteral("%1 Tracks als ZIP exportiert.").arg(count); }
inline QString wavExported() { return QStringLiteral("WAV exportiert. Bereit für deine DAW."); }
// SaveFlow::fail() passes this function itself to shownWith(), together with the reason from
// nativeFailure(), so it must keep taking the reason as its one argument.
inline QString exportFailed(const QString& reason) { return QStringLiteral("Export fehlgeschlagen: ") + reason; }
inline QString zipExported() { return QStringLiteral("ZIP exportiert."); }
// Used for a saved WAV only; a saved ZIP is reported by zipExported(), without its name.
inline QString wavExportedAs(const QString& fileName) { return QStringLiteral("WAV exportiert: ") + fileName; }
// Shown when the shell's destination dialog answers without a choice, which SaveFlow treats as an
// ordinary end and does not log.
inline QString exportCancelled() { return QStringLiteral("Export abgebrochen."); }
// This text and the next two are the wordings nativeFailure() picks by the kind of error; the
// error's own message is not shown for them.
inline QString rawExportBytesExpected() { return QStringLiteral("Rohe Exportdaten wurden erwartet."); }
inline QString exportPathNotLocked() { return QStringLiteral("Exportpfad konnte nicht gesperrt werden."); }
inline QString noExportPathSelected() { return QStringLiteral("Kein Exportpfad ausgewählt."); }

}  // namespace korvani::texts
