// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <QString>

// The session's own texts, German; they are also the identities the translation layer
// looks up.
namespace korvani::texts {

// Supplies the German wording for track states, refused files, playback, loops and the analysis,
// one function per text. Most return a fixed literal, and a few join in a file name, a reason or a
// number. The session puts them into track messages and notices, so a changed word also changes
// the key used for translation.
inline QString waitingForAnalysis() { return QStringLiteral("Wartet auf Analyse"); }
inline QString waitingForReanalysis() { return QStringLiteral("Wartet auf erneute Analyse"); }
inline QString loadingAudio() { return QStringLiteral("Audio wird eingelesen"); }
inline QString preparingAnalysis() { return QStringLiteral("Analyse vorbereiten"); }
inline QString ready() { return QStringLiteral("Bereit"); }

inline QString wrongExtension() { return QStringLiteral("Bitte MP3, WAV, FLAC, OGG, OPUS, M4A oder AAC auswählen."); }
// Starts in lower case because it follows a file name, as in "a.wav: maximal 250 MB pro Track."
// The figure is plain text and must be kept in step with kMaxFileBytes by hand.
inline QString sizeLimit() { return QStringLiteral("maximal 250 MB pro Track."); }
inline QString fileTooLarge(const QString& fileName) { return fileName + QStringLiteral(": ") + sizeLimit(); }
// The number is part of the literal and does not follow kMaxTracks by itself.
inline QString tooManyTracks() { return QStringLiteral("Bis zu 12 Tracks pro Session."); }
inline QString formatNotRecognised() {
    return QStringLiteral("Audioformat nicht erkannt. Bitte eine gültige WAV, FLAC, OGG, M4A, AAC oder MP3 auswählen.");
}
inline QString rateNotSupported() {
    return QStringLiteral("Die Samplerate wird nicht unterstützt (8–96 kHz). Bitte die Datei vorher konvertieren.");
}
inline QString tooLong() { return QStringLiteral("Maximal 20 Minuten pro Track."); }
inline QString tooManyChannels() { return QStringLiteral("Bitte eine Mono- oder Stereo-Datei verwenden."); }
// Also the fallback in startImport when a job cannot start and gives no message of its own. The
// two adjacent literals form one string, so the space that ends the first has to stay.
inline QString cannotDecode() {
    return QStringLiteral("Diese Audiodatei ist beschädigt oder ihr Codec wird von deinem Browser nicht unterstützt. "
                             "Bitte als PCM-WAV oder FLAC versuchen.");
}
inline QString sessionMemoryFull() {
    return QStringLiteral("Session-Speicher voll. Exportiere und entferne zuerst andere Tracks.");
}
// A folder, pipe or device named like an audio file: the read that fails at once.
inline QString notARegularFile() { return QStringLiteral("Keine normale Datei (Ordner, Pipe oder Gerät)."); }
inline QString playbackFailed(const QString& error) { return QStringLiteral("Wiedergabe nicht möglich: ") + error; }
// The bar count replaces %1, so 4 gives "4-Takt-Loop passt …". A translation has to keep the %1
// placeholder.
inline QString loopDoesNotFit(int bars) {
    return QStringLiteral("%1-Takt-Loop passt ab Sample 0 bei diesem BPM-Wert nicht in den Track.").arg(bars);
}
// Shown when the user tries to remove a track that is still busy; the track then stays in the
// list.
inline QString waitForAnalysis() { return QStringLiteral("Bitte warte, bis die Analyse abgeschlossen ist."); }
// applyThreshold picks this text when detection reports silence and the next one otherwise; Sample
// 0 is set in both cases.
inline QString noStableStart() {
    return QStringLiteral("Kein stabiler Anfang erkannt. Passe die Stille-Schwelle an und analysiere Sample 0 erneut.");
}
inline QString startDetectedAgain() { return QStringLiteral("Startpunkt neu erkannt und als Sample 0 gesetzt."); }
inline QString noParametersAllowed() { return QStringLiteral("Keine Parameter erlaubt."); }

// The analysis stage
inline QString notEnoughSignal() { return QStringLiteral("Kein ausreichendes Signal erkannt. BPM und Tonart bitte selbst festlegen."); }
inline QString crossCheckingKey() { return QStringLiteral("Tonart gegenprüfen"); }

// The read_track_analysis tool
inline QString readTrackAnalysisTitle() { return QStringLiteral("Track-Analyse lesen"); }
inline QString readTrackAnalysisDescription() {
    return QStringLiteral("Liest die Analyse und den Schnittpunkt der lokal importierten Tracks.");
}

// "<file name>: <text>", the notice of a track that failed.
inline QString trackFailure(const QString& fileName, const QString& text) { return fileName + QStringLiteral(": ") + text; }

}  // namespace korvani::texts
