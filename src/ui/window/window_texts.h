// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <QString>

// The window's own texts, German; the widgets make them with `shown`, which gives the English
// where the system prefers it. Product names and the version line read the same in both languages.
namespace korvani::texts {

// Header bar and status bar
inline QString productName() { return QStringLiteral("Korvani"); }
// Spelled out instead of derived from productName(), so a change of the name has to be made in
// both.
inline QString productCaps() { return QStringLiteral("KORVANI"); }
inline QString editionCaps() { return QStringLiteral("VANDREL"); }
// Qt's buttons and menus read a single ampersand as the mark of a shortcut letter; a widget of
// that kind needs it doubled to show it.
inline QString aboutAndLicences() { return QStringLiteral("Über & Lizenzen"); }
inline QString localProcessing() { return QStringLiteral("LOCAL PROCESSING"); }
inline QString audioStaysOnDevice() { return QStringLiteral("Audio bleibt auf deinem Gerät"); }
// Joined at each call, unlike the fixed texts, whose data QStringLiteral lays down at compile
// time. "1.2" gives "KVN 1.2".
inline QString versionLine(const QString& version) { return QStringLiteral("KVN ") + version; }

// Session list
inline QString tracksCaption() { return QStringLiteral("TRACKS"); }
inline QString sessionTitle() { return QStringLiteral("Session"); }
inline QString addAudioFiles() { return QStringLiteral("Audiodateien hinzufügen"); }
inline QString addTrack() { return QStringLiteral("Track hinzufügen"); }
inline QString orDropHere() { return QStringLiteral("oder Audiodatei hier ablegen"); }
inline QString sessionAsZip() { return QStringLiteral("Session als ZIP"); }
inline QString analysisProgress() { return QStringLiteral("Analysefortschritt"); }

// Editor
inline QString kvn() { return QStringLiteral("KVN"); }
inline QString addTrackAndStart() { return QStringLiteral("Track hinzufügen und loslegen."); }
inline QString analysedAutomatically() { return QStringLiteral("BPM, Tonart und Sample 0 werden automatisch analysiert."); }
inline QString fileStaysLocal() { return QStringLiteral("Die Audiodatei bleibt lokal auf deinem Gerät."); }
inline QString reanalyzeTip() {
    return QStringLiteral("BPM und Tonart neu ermitteln; manuelle Werte werden bei Erfolg ersetzt.");
}
inline QString removeTrack() { return QStringLiteral("Track entfernen"); }
inline QString tempoCaption() { return QStringLiteral("TEMPO / BPM"); }
inline QString keyCaption() { return QStringLiteral("TONART / KEY"); }
inline QString chooseKey() { return QStringLiteral("Bitte wählen"); }
// Shown in a plain label without a buddy, where Qt leaves the ampersand as it is.
inline QString startPointAndGrid() { return QStringLiteral("Startpunkt & Grid"); }
inline QString bpmConfidence() { return QStringLiteral("Sicherheit der BPM-Erkennung"); }
inline QString keyConfidence() { return QStringLiteral("Sicherheit der Tonart-Erkennung"); }
// The reference pitch is part of the wording, so it has to change along with the one the
// measurement uses.
inline QString measuredTuning() { return QStringLiteral("Gemessene Stimmung, Referenz 440 Hz"); }
inline QString thresholdCaption() { return QStringLiteral("THRESHOLD"); }
inline QString thresholdGroup() { return QStringLiteral("Threshold für Sample 0"); }
inline QString reanalyzeSampleZero() { return QStringLiteral("Sample 0 mit diesem Threshold neu analysieren"); }

// Waveform
inline QString waveformName() {
    // The compiler joins the two literals as they stand; the space at the end of the first keeps
    // "anklicken," and "um" apart.
    return QStringLiteral("Wellenform mit automatisch erkannten Loop-Bereichen. Einen markierten Bereich anklicken, "
                          "um ihn geloopt vorzuhören.");
}
inline QString waveZoomGroup() { return QStringLiteral("Horizontaler Wellenform-Zoom"); }
// Set on the slider and on the group around it, so the read-out shows the same tip. The 1× it
// promises is slider value 0, to which both resets go.
inline QString waveZoomTip() { return QStringLiteral("Horizontaler Zoom · Doppelklick setzt auf 1×"); }
// Serves as the slider's accessible name and carries the double-click hint itself, so the hint
// does not depend on the tooltip.
inline QString waveZoomName() {
    return QStringLiteral("Horizontal in die Wellenform hineinzoomen; Doppelklick setzt auf 1×");
}
inline QString loopRangesName() { return QStringLiteral("Automatisch erkannte Loop-Bereiche"); }
inline QString loopHint() { return QStringLiteral("Taktbereich in der Wellenform anklicken, um ihn als Loop vorzuhören."); }
// The reset goes to waveform::kGainMin, which this text and waveGainName() spell out as 1×; the
// three have to change together.
inline QString waveGainTip() { return QStringLiteral("Wellenformhöhe · Doppelklick setzt auf 1×"); }
inline QString waveGainName() { return QStringLiteral("Wellenform vertikal vergrößern; Doppelklick setzt auf 1×"); }
// paintWaveform() draws this directly, without `shown`, so it reads the same in both languages.
// The flag behind it has the fixed width waveform::kFlagWidth and does not grow with a longer
// text.
inline QString sampleZeroFlag() { return QStringLiteral("SAMPLE 0"); }

// Export panel
inline QString exportCaption() { return QStringLiteral("EXPORT · WAV / 24 BIT"); }
inline QString headroomCaption() { return QStringLiteral("HEADROOM"); }
inline QString headroomGroup() { return QStringLiteral("Optionaler Export-Headroom"); }
inline QString exportWavCaption() { return QStringLiteral("WAV exportieren"); }
inline QString chooseTargetDaw() { return QStringLiteral("Ziel-DAW wählen"); }

// Transport
inline QString metronome() { return QStringLiteral("Metronom"); }
inline QString metronomeTip() { return QStringLiteral("Metronom zum aktuellen BPM-Wert"); }
inline QString audioCaption() { return QStringLiteral("Audio"); }
inline QString clickCaption() { return QStringLiteral("Klick"); }
// The percentage is plain text, repeated in audioVolumeName(); both must follow the level that a
// reset really sets.
inline QString audioVolumeTip() { return QStringLiteral("Doppelklick setzt auf 40 %"); }
// As with the audio slider, the level stands here and again in clickVolumeName().
inline QString clickVolumeTip() { return QStringLiteral("Doppelklick setzt auf 60 %"); }
inline QString audioVolumeName() { return QStringLiteral("Audio-Lautstärke; Doppelklick setzt auf 40 %"); }
inline QString clickVolumeName() { return QStringLiteral("Metronom-Lautstärke; Doppelklick setzt auf 60 %"); }

// The file chooser shown where the platform has none (its title is addAudioFiles); the
// words of Qt's own chooser, which the user may know.
inline QString lookIn() { return QStringLiteral("Suchen in:"); }
// The colon belongs to the caption, as in lookIn() and fileTypeCaption(), so a caller adds none.
inline QString fileNameCaption() { return QStringLiteral("Dateiname:"); }
inline QString fileTypeCaption() { return QStringLiteral("Dateityp:"); }
inline QString openFiles() { return QStringLiteral("Öffnen"); }
inline QString cancelChoice() { return QStringLiteral("Abbrechen"); }
// Names the key combination in words; it binds nothing, so a changed shortcut needs a changed
// text.
inline QString parentFolderTip() { return QStringLiteral("Übergeordneter Ordner (Alt+↑)"); }
inline QString homeFolderTip() { return QStringLiteral("Persönlicher Ordner"); }
inline QString folderContents() { return QStringLiteral("Ordnerinhalt"); }
inline QString nameColumn() { return QStringLiteral("Name"); }
inline QString sizeColumn() { return QStringLiteral("Größe"); }
inline QString modifiedColumn() { return QStringLiteral("Geändert"); }
// The name is appended instead of being put in through arg(), so a file name that contains "%1"
// appears unaltered.
inline QString notFound(const QString& name) { return QStringLiteral("Nicht gefunden: ") + name; }
// The reason follows word for word, in whatever language the caller supplies it.
inline QString folderUnreadable(const QString& reason) { return QStringLiteral("Ordner nicht lesbar: ") + reason; }

// About
inline QString aboutText() { return QStringLiteral("KVN verarbeitet deine Audiodateien vollständig lokal."); }
inline QString closeAbout() { return QStringLiteral("Über schließen"); }
// The trailing space is part of this text and of the next two, so a name can be appended directly;
// trimmed, the two would run together.
inline QString creditsAnalysis() { return QStringLiteral("Analyse: "); }
inline QString creditsZip() { return QStringLiteral("ZIP: "); }
inline QString creditsMetadata() { return QStringLiteral("Metadaten: "); }
inline QString essentiaLicence() { return QStringLiteral("Essentia-Lizenz"); }
inline QString keyFinderLicence() { return QStringLiteral("KeyFinder-Lizenz"); }
inline QString zipWriterLicence() { return QStringLiteral("zlib-Lizenz"); }
inline QString metadataLicences() { return QStringLiteral("Metadata-Lizenzen"); }

}  // namespace korvani::texts
