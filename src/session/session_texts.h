#pragma once

#include <QString>

// The session's own texts, German; they are also the identities the translation layer
// looks up.
namespace korvani::texts {

inline QString waitingForAnalysis() { return QString::fromUtf8("Wartet auf Analyse"); }
inline QString waitingForReanalysis() { return QString::fromUtf8("Wartet auf erneute Analyse"); }
inline QString loadingAudio() { return QString::fromUtf8("Audio wird eingelesen"); }
inline QString preparingAnalysis() { return QString::fromUtf8("Analyse vorbereiten"); }
inline QString ready() { return QString::fromUtf8("Bereit"); }

inline QString wrongExtension() { return QString::fromUtf8("Bitte MP3, WAV, FLAC, OGG, OPUS, M4A oder AAC auswählen."); }
inline QString fileTooLarge(const QString& fileName) { return fileName + QString::fromUtf8(": maximal 250 MB pro Track."); }
inline QString tooManyTracks() { return QString::fromUtf8("Bis zu 12 Tracks pro Session."); }
inline QString formatNotRecognised() {
    return QString::fromUtf8("Audioformat nicht erkannt. Bitte eine gültige WAV, FLAC, OGG, M4A, AAC oder MP3 auswählen.");
}
inline QString rateNotSupported() {
    return QString::fromUtf8("Die Samplerate wird nicht unterstützt (8–96 kHz). Bitte die Datei vorher konvertieren.");
}
inline QString tooLong() { return QString::fromUtf8("Maximal 20 Minuten pro Track."); }
inline QString tooManyChannels() { return QString::fromUtf8("Bitte eine Mono- oder Stereo-Datei verwenden."); }
inline QString cannotDecode() {
    return QString::fromUtf8("Diese Audiodatei ist beschädigt oder ihr Codec wird von deinem Browser nicht unterstützt. "
                             "Bitte als PCM-WAV oder FLAC versuchen.");
}
inline QString sessionMemoryFull() {
    return QString::fromUtf8("Session-Speicher voll. Exportiere und entferne zuerst andere Tracks.");
}
inline QString waitForAnalysis() { return QString::fromUtf8("Bitte warte, bis die Analyse abgeschlossen ist."); }
inline QString noStableStart() {
    return QString::fromUtf8("Kein stabiler Anfang erkannt. Passe die Stille-Schwelle an und analysiere Sample 0 erneut.");
}
inline QString startDetectedAgain() { return QString::fromUtf8("Startpunkt neu erkannt und als Sample 0 gesetzt."); }
inline QString noParametersAllowed() { return QString::fromUtf8("Keine Parameter erlaubt."); }

// "<file name>: <text>", the notice of a track that failed.
inline QString trackFailure(const QString& fileName, const QString& text) { return fileName + QStringLiteral(": ") + text; }

}  // namespace korvani::texts
