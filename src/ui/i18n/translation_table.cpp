// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "ui/i18n/translation_table.h"

#include "core/analysis/decision_texts.h"
#include "core/audio/audio_texts.h"
#include "jobs/analysis/analysis_texts.h"
#include "jobs/export/export_texts.h"
#include "jobs/keycheck/keycheck_texts.h"
#include "playback/playback_texts.h"
#include "session/session_texts.h"

#include <QHash>

namespace korvani {
namespace {

// Builds the exact-match part of the English translation: German texts paired with their English,
// read once into a list and then looked up through a hash. translationTable() keeps the list,
// tableTranslation() indexes it by the German and answers lookups, and wholeText() in
// translate.cpp asks it before trying any pattern. Keys taken from texts:: functions follow the
// wording of those headers by themselves. A key written out as a literal has to be changed here
// together with the place that shows it, or the lookup misses and the German may stay on screen.
std::vector<TranslationEntry> buildTable() {
    // A key must equal the shown text character for character, full stops, dashes and "…"
    // included: "Noch keine Tracks." and the same words without the full stop are different keys.
    // It must have no white space at its ends, because toEnglish() cuts that off before it looks
    // the text up. Rows beat patterns: "Track entfernen" gives "Remove track" here, while the
    // pattern "<x> entfernen" would copy the word and give "Remove Track". Rows also serve inside
    // longer texts: "Export fehlgeschlagen: Kein Exportpfad ausgewählt." matches a pattern whose
    // <x> is translated in turn, which finds its row and gives "Export failed: No export path
    // selected."
    return {
        {QStringLiteral("Über & Lizenzen"), QStringLiteral("About & licenses")},
        {QStringLiteral("Audiodateien hinzufügen"), QStringLiteral("Add audio files")},
        {QStringLiteral("Track hinzufügen"), QStringLiteral("Add track")},
        {QStringLiteral("oder Audiodatei hier ablegen"), QStringLiteral("or drop an audio file here")},
        {QStringLiteral("Noch keine Tracks."), QStringLiteral("No tracks yet.")},
        {QStringLiteral("MP3, WAV, FLAC, OGG/OPUS, M4A oder AAC hinzufügen."), QStringLiteral("Add MP3, WAV, FLAC, OGG/OPUS, M4A or AAC.")},
        {QStringLiteral("Session als ZIP"), QStringLiteral("Session as ZIP")},
        {QStringLiteral("Track hinzufügen und loslegen."), QStringLiteral("Add a track and get started.")},
        {QStringLiteral("BPM, Tonart und Sample 0 werden automatisch analysiert."),
         QStringLiteral("BPM, key and Sample 0 are analyzed automatically.")},
        {QStringLiteral("Die Audiodatei bleibt lokal auf deinem Gerät."),
         QStringLiteral("The audio file stays on your device.")},
        {QStringLiteral("TRACK VORBEREITEN"), QStringLiteral("PREPARE TRACK")},
        {QStringLiteral("BPM und Tonart neu ermitteln; manuelle Werte werden bei Erfolg ersetzt."),
         QStringLiteral("Reanalyze BPM and key; manual values are replaced when detection succeeds.")},
        {QStringLiteral("Erneut analysieren"), QStringLiteral("Reanalyze")},
        {QStringLiteral("Track entfernen"), QStringLiteral("Remove track")},
        {QStringLiteral("Tempo halbieren oder verdoppeln"), QStringLiteral("Halve or double tempo")},
        {QStringLiteral("Halbes Tempo"), QStringLiteral("Half tempo")},
        {QStringLiteral("Doppeltes Tempo"), QStringLiteral("Double tempo")},
        {QStringLiteral("Tempo mal 3/2 oder 2/3"), QStringLiteral("Multiply tempo by 3/2 or 2/3")},
        {QStringLiteral("Tempo × 3/2 (z. B. 90 → 135)"), QStringLiteral("Tempo × 3/2 (e.g. 90 → 135)")},
        {QStringLiteral("Tempo × 2/3 (z. B. 135 → 90)"), QStringLiteral("Tempo × 2/3 (e.g. 135 → 90)")},
        {QStringLiteral("Über alle Beats des Tracks gemessen; ein Klick übernimmt das Tempo"),
         QStringLiteral("Measured over all of the track's beats; a click sets this tempo")},
        {QStringLiteral("Tonart als Code anzeigen"), QStringLiteral("Display key as a code")},
        {QStringLiteral("Tonart als Camelot-Code anzeigen (8A = A Minor)"),
         QStringLiteral("Display key as Camelot code (8A = A Minor)")},
        {QStringLiteral("Tonart als Open-Key-Code anzeigen (1m = A Minor)"),
         QStringLiteral("Display key as Open Key code (1m = A Minor)")},
        {QStringLiteral("Sicherheit der BPM-Erkennung"), QStringLiteral("BPM detection confidence")},
        {QStringLiteral("TONART / KEY"), QStringLiteral("KEY")},
        {QStringLiteral("Nächste und harmonisch passende Tonarten"),
         QStringLiteral("Closest and harmonically compatible keys")},
        {QStringLiteral("Tonart mit Kreuz oder b anzeigen"), QStringLiteral("Display key using sharps or flats")},
        {QStringLiteral("Tonart mit ♯ anzeigen (C#, F#, …)"), QStringLiteral("Display key with ♯ (C#, F#, …)")},
        {QStringLiteral("Tonart mit ♭ anzeigen (Db, Gb, …)"), QStringLiteral("Display key with ♭ (Db, Gb, …)")},
        {QStringLiteral("Sicherheit der Tonart-Erkennung"), QStringLiteral("Key detection confidence")},
        {QStringLiteral("Gemessene Stimmung, Referenz 440 Hz"), QStringLiteral("Measured tuning, 440 Hz reference")},
        {QStringLiteral("Nah"), QStringLiteral("Closest")},
        {QStringLiteral("Session als ZIP exportieren"), QStringLiteral("Export session as ZIP")},
        {texts::notAnMp3(), QStringLiteral("No valid MP3 detected. Please choose an undamaged MP3.")},
        {texts::invalidHeadroom(), QStringLiteral("Invalid headroom value.")},
        {texts::monoOrStereoOnly(), QStringLiteral("Only mono or stereo is supported.")},
        {texts::invalidCutPoint(), QStringLiteral("Invalid cut point.")},
        {texts::channelLengthsDiffer(), QStringLiteral("Audio channels have different lengths.")},
        {texts::wavTooLarge(), QStringLiteral("The WAV is too large.")},
        {texts::headroomWouldSilence(),
         QStringLiteral("Headroom would silence the track: a single outlier towers over everything else. "
                        "Export without headroom.")},
        {QStringLiteral("Harmonisch"), QStringLiteral("Harmonic")},
        {QStringLiteral("Tonart je Abschnitt"), QStringLiteral("Key by section")},
        {QStringLiteral("Startpunkt & Grid"), QStringLiteral("Start point & Grid")},
        {QStringLiteral("Ab Schnitt abspielen"), QStringLiteral("Play from cut")},
        {QStringLiteral("Metronom zum aktuellen BPM-Wert"), QStringLiteral("Metronome at the current BPM")},
        {QStringLiteral("Metronom"), QStringLiteral("Metronome")},
        {QStringLiteral("Audio"), QStringLiteral("Audio")},
        {QStringLiteral("−72 dB · empfindlich"), QStringLiteral("−72 dB · sensitive")},
        {QStringLiteral("−60 dB · normal"), QStringLiteral("−60 dB · normal")},
        {QStringLiteral("−48 dB · strikt"), QStringLiteral("−48 dB · strict")},
        {QStringLiteral("Optionaler Export-Headroom"), QStringLiteral("Optional export headroom")},
        {QStringLiteral("Exportpegel unverändert lassen"), QStringLiteral("Leave export level unchanged")},
        {QStringLiteral("Nur wenn nötig auf maximal −6 dBFS absenken"),
         QStringLiteral("Lower to a maximum of −6 dBFS only if needed")},
        {QStringLiteral("Nur wenn nötig auf maximal −8 dBFS absenken"),
         QStringLiteral("Lower to a maximum of −8 dBFS only if needed")},
        {texts::headroomUnchanged(), QStringLiteral("Unchanged")},
        // Keyed with the typographic minus; texts::headroomPeak writes the hyphen-minus and so
        // stays German in English.
        {QStringLiteral("Peak max. −6 dBFS · nur Absenkung"), QStringLiteral("Peak max. −6 dBFS · attenuation only")},
        {QStringLiteral("Peak max. −8 dBFS · nur Absenkung"), QStringLiteral("Peak max. −8 dBFS · attenuation only")},
        {QStringLiteral("WAV exportieren"), QStringLiteral("Export WAV")},
        {QStringLiteral("Audio bleibt auf deinem Gerät"), QStringLiteral("Audio stays on your device")},
        {QStringLiteral("Über schließen"), QStringLiteral("Close About")},
        {QStringLiteral("KVN verarbeitet deine Audiodateien vollständig lokal."),
         QStringLiteral("KVN processes your audio files entirely on your device.")},
        {QStringLiteral("Essentia-Lizenz"), QStringLiteral("Essentia license")},
        {QStringLiteral("KeyFinder-Lizenz"), QStringLiteral("KeyFinder license")},
        // The ZIP writer's licence link: its name and "-Lizenz".
        {QStringLiteral("zlib-Lizenz"), QStringLiteral("zlib license")},
        // The About dialog's credits line comes with the dialog, whose wording fixes it.
        {QStringLiteral("Metadata-Lizenzen"), QStringLiteral("Metadata licenses")},
        {QStringLiteral("Analyse:"), QStringLiteral("Analysis:")},
        {QStringLiteral("Metadaten:"), QStringLiteral("Metadata:")},
        {QStringLiteral("Horizontaler Wellenform-Zoom"), QStringLiteral("Horizontal waveform zoom")},
        {QStringLiteral("Horizontaler Zoom · Doppelklick setzt auf 1×"),
         QStringLiteral("Horizontal zoom · double-click resets to 1×")},
        {QStringLiteral("Horizontal in die Wellenform hineinzoomen; Doppelklick setzt auf 1×"),
         QStringLiteral("Zoom horizontally into the waveform; double-click resets to 1×")},
        {QStringLiteral("Wellenformhöhe · Doppelklick setzt auf 1×"),
         QStringLiteral("Waveform height · double-click resets to 1×")},
        {QStringLiteral("Wellenform vertikal vergrößern; Doppelklick setzt auf 1×"),
         QStringLiteral("Increase waveform height; double-click resets to 1×")},
        {QStringLiteral("Doppelklick setzt auf 40 %"), QStringLiteral("Double-click resets to 40%")},
        {QStringLiteral("Doppelklick setzt auf 60 %"), QStringLiteral("Double-click resets to 60%")},
        {QStringLiteral("Audio-Lautstärke; Doppelklick setzt auf 40 %"),
         QStringLiteral("Audio volume; double-click resets to 40%")},
        {QStringLiteral("Metronom-Lautstärke; Doppelklick setzt auf 60 %"),
         QStringLiteral("Metronome volume; double-click resets to 60%")},
        {QStringLiteral("Klick"), QStringLiteral("Click")},
        {QStringLiteral("Bitte wählen"), QStringLiteral("Choose")},
        {texts::checkBpm(), QStringLiteral("Check BPM")},
        {QStringLiteral("Tonart prüfen"), QStringLiteral("Check key")},
        {QStringLiteral("Analysefortschritt"), QStringLiteral("Analysis progress")},
        {texts::setManually(), QStringLiteral("Set manually")},
        {texts::setItManually(), QStringLiteral("Set manually")},
        {texts::analyzing(), QStringLiteral("Analyzing")},
        {texts::pleaseCheck(), QStringLiteral("Please check")},
        {texts::veryConfident(), QStringLiteral("Very confident ✓")},
        {texts::confidentlyDetected(), QStringLiteral("Confidently detected")},
        {texts::goodAgreement(), QStringLiteral("Good agreement")},
        {QStringLiteral("Analyse vorgemerkt"), QStringLiteral("Analysis queued")},
        {QStringLiteral("Analyse läuft …"), QStringLiteral("Analyzing …")},
        {texts::noStableStartAboveThreshold(),
         QStringLiteral("No stable start was detected above the silence threshold. Adjust the silence threshold and reanalyze Sample 0.")},
        {texts::keyAmbiguous(), QStringLiteral("Key is ambiguous")},
        {QStringLiteral("Analyseverfahren widersprechen sich"), QStringLiteral("Analysis methods disagree")},
        {QStringLiteral("Tonartanalyse unvollständig"), QStringLiteral("Key analysis is incomplete")},
        {QStringLiteral("Stärke und Übereinstimmung der Tonartanalyse"),
         QStringLiteral("Key analysis strength and agreement")},
        {QStringLiteral("Abweichende Tonartkandidaten in einzelnen Abschnitten"),
         QStringLiteral("Different key candidates in individual sections")},
        {QStringLiteral("Stimmungsmessungen streuen"), QStringLiteral("Tuning estimates vary")},
        {QStringLiteral("Tonart-Gegenprüfung nicht verfügbar"), QStringLiteral("Key cross-check unavailable")},
        {QStringLiteral("Stimmungsmessung unvollständig"), QStringLiteral("Tuning measurement is incomplete")},
        {texts::bpmConfirmed(), QStringLiteral("BPM confirmed")},
        {texts::tempoVaries(),
         QStringLiteral("Tempo varies across the track — a fixed DAW grid may not fit everywhere.")},
        {QStringLiteral("BPM und Tonart für den Export festlegen"), QStringLiteral("Set BPM and key for export")},
        {QStringLiteral("Wiedergabe stoppen"), QStringLiteral("Stop playback")},
        {texts::keyCheckTooSlow(), QStringLiteral("Additional key analysis is taking too long.")},
        {texts::keyCheckNotStarted(), QStringLiteral("Additional key analysis could not be started.")},
        {texts::analysisTooSlow(), QStringLiteral("Analysis is taking too long. Enter BPM and key manually.")},
        {texts::analysisNotStarted(), QStringLiteral("Analysis could not be started.")},
        {texts::loadingAudio(), QStringLiteral("Loading audio")},
        {QStringLiteral("Keine Audiospur erkannt"), QStringLiteral("No audio track detected")},
        {texts::formatNotRecognised(),
         QStringLiteral("Audio format not recognized. Select a valid WAV, FLAC, OGG, M4A, AAC or MP3 file.")},
        {texts::rateNotSupported(),
         QStringLiteral("The sample rate is not supported (8–96 kHz). Convert the file first.")},
        {texts::tooLong(), QStringLiteral("Maximum 20 minutes per track.")},
        {texts::tooManyChannels(), QStringLiteral("Use a mono or stereo file.")},
        {texts::cannotDecode(),
         QStringLiteral("This audio file is damaged or its codec is not supported. Try PCM WAV or FLAC.")},
        {texts::sessionMemoryFull(), QStringLiteral("Session memory is full. Export and remove other tracks first.")},
        {texts::notARegularFile(), QStringLiteral("Not a regular file (folder, pipe or device).")},
        {texts::preparingAnalysis(), QStringLiteral("Preparing analysis")},
        {texts::notEnoughSignal(), QStringLiteral("No sufficient signal detected. Set BPM and key manually.")},
        {texts::crossCheckingKey(), QStringLiteral("Cross-checking key")},
        {QStringLiteral("Tonart wird unabhängig gegengeprüft …"),
         QStringLiteral("Cross-checking key independently …")},
        {texts::ready(), QStringLiteral("Ready")},
        {texts::wrongExtension(), QStringLiteral("Select MP3, WAV, FLAC, OGG, OPUS, M4A or AAC.")},
        {texts::sizeLimit(), QStringLiteral("maximum 250 MB per track.")},
        {texts::tooManyTracks(), QStringLiteral("Up to 12 tracks per session.")},
        {texts::waitingForAnalysis(), QStringLiteral("Waiting for analysis")},
        {QStringLiteral("WAV-Export wird vorbereitet …"), QStringLiteral("Preparing WAV export …")},
        {QStringLiteral("WAV exportiert. Bereit für deine DAW."), QStringLiteral("WAV exported. Ready for your DAW.")},
        {texts::waitingForReanalysis(), QStringLiteral("Waiting for reanalysis")},
        {texts::noStableStart(),
         QStringLiteral("No stable start detected. Adjust the silence threshold and reanalyze Sample 0.")},
        {texts::startDetectedAgain(), QStringLiteral("Start point detected again and set as Sample 0.")},
        {texts::waitForAnalysis(), QStringLiteral("Wait until the analysis is complete.")},
        {QStringLiteral("Threshold für Sample 0"), QStringLiteral("Threshold for Sample 0")},
        {QStringLiteral("Sample 0 mit diesem Threshold neu analysieren"),
         QStringLiteral("Reanalyze Sample 0 with this threshold")},
        {QStringLiteral("Taktbereich in der Wellenform anklicken, um ihn als Loop vorzuhören."),
         QStringLiteral("Click a bar range in the waveform to preview it as a loop.")},
        {QStringLiteral("Wellenform mit automatisch erkannten Loop-Bereichen. Einen markierten Bereich anklicken, um ihn geloopt vorzuhören."),
         QStringLiteral("Waveform with automatically detected loop ranges. Click a highlighted range to preview it as a loop.")},
        {QStringLiteral("Automatisch erkannte Loop-Bereiche"), QStringLiteral("Automatically detected loop ranges")},
        {texts::profileUniversal(), QStringLiteral("ACID tempo + WAV info + BPM/key in filename")},
        {texts::profileStudioOne(), QStringLiteral("Tempo metadata + BPM/key in filename")},
        {texts::profileCubase(), QStringLiteral("ACID WAV · Musical Mode compatible")},
        {texts::profileFlStudio(), QStringLiteral("WAV tempo metadata + filename")},
        {texts::profileProTools(), QStringLiteral("ACID WAV · Elastic Audio compatible")},
        {texts::profileBitwig(), QStringLiteral("Embedded tempo + filename as fallback")},
        {texts::profileReaper(), QStringLiteral("ACID WAV · embedded tempo info")},
        {texts::profileAbleton(), QStringLiteral("BPM/key in filename · Live ignores ACID tags")},
        {texts::profileLogic(), QStringLiteral("WAV for Smart Tempo · no Apple Loop container")},
        {QStringLiteral("Ziel-DAW wählen"), QStringLiteral("Choose target DAW")},
        {QStringLiteral("Suchen in:"), QStringLiteral("Look in:")},
        {QStringLiteral("Dateiname:"), QStringLiteral("File name:")},
        {QStringLiteral("Dateityp:"), QStringLiteral("Files of type:")},
        {QStringLiteral("Öffnen"), QStringLiteral("Open")},
        {QStringLiteral("Abbrechen"), QStringLiteral("Cancel")},
        {QStringLiteral("Übergeordneter Ordner (Alt+↑)"), QStringLiteral("Parent folder (Alt+↑)")},
        {QStringLiteral("Persönlicher Ordner"), QStringLiteral("Home folder")},
        {QStringLiteral("Ordnerinhalt"), QStringLiteral("Folder contents")},
        {QStringLiteral("Name"), QStringLiteral("Name")},  // the same word: known as German too
        {QStringLiteral("Größe"), QStringLiteral("Size")},
        {QStringLiteral("Geändert"), QStringLiteral("Modified")},
        {QStringLiteral("Export abgebrochen."), QStringLiteral("Export canceled.")},
        {QStringLiteral("ZIP exportiert."), QStringLiteral("ZIP exported.")},

        // Failure texts of our own jobs that reach a notice ("Export fehlgeschlagen: …"), and
        // the German forms of the shell's saving failures, so that none of them stays German.
        {texts::exportNotStarted(), QStringLiteral("Export could not be started.")},
        {texts::noExportableTrack(), QStringLiteral("No exportable track.")},
        {texts::zipNotWritten(), QStringLiteral("The ZIP archive could not be written.")},
        {texts::zipTooLarge(), QStringLiteral("The ZIP archive is too large.")},
        {QStringLiteral("Rohe Exportdaten wurden erwartet."), QStringLiteral("Expected raw export bytes.")},
        {QStringLiteral("Exportpfad konnte nicht gesperrt werden."), QStringLiteral("Could not lock export path state.")},
        {QStringLiteral("Kein Exportpfad ausgewählt."), QStringLiteral("No export path selected.")},
        // Why playback failed, after "Wiedergabe nicht möglich: " ("Playback failed: ").
        {texts::noAudioOutput(), QStringLiteral("no audio output")},
        {texts::noAudioOutputDevice(), QStringLiteral("no audio output device")},
        {texts::noStereoOutputDevice(), QStringLiteral("no stereo audio output device")},
        {texts::outputRefusedRate(), QStringLiteral("the audio output does not support this sample rate")},
        {texts::outputDidNotStart(), QStringLiteral("the audio output did not start")},
        {texts::outputClosed(), QStringLiteral("the audio output is closed")},
        {texts::outputNotResponding(), QStringLiteral("the audio output is not responding")},
        {texts::tooManySources(), QStringLiteral("too many sources are playing")},
        {texts::noAudioToPlay(), QStringLiteral("no audio to play")},
        {texts::resamplerNotReady(), QStringLiteral("the sample rate cannot be converted")},
    };
}

}  // namespace

// The list is made on the first call, not at program load, so the texts:: functions run only once
// a translation is needed. The reference stays valid until the program's static objects are
// destroyed, and the list is const, so threads can read it together without a lock. Its other
// reader, longestTableTextInWords(), takes the word count of the longest German text as the limit
// for a phrase. One very long row therefore makes phrases() try longer word runs at each position,
// for every text that gets that far.
const std::vector<TranslationEntry>& translationTable() {
    // C++ initialises a local static once even when several threads arrive together; the later
    // ones wait for the first. That matters because Remembered::english() calls translateText()
    // without holding its mutex. Nothing that buildTable() calls may translate a text: that would
    // come back to this line while the table is still being built, which the language leaves
    // undefined.
    static const std::vector<TranslationEntry> table = buildTable();
    return table;
}

// Looks up one whole text, with no trimming, case folding or partial match. No value means the
// text is unknown, and wholeText() goes on to the patterns. A value equal to the input means it is
// known and needs no change: "Audio" gives "Audio" and the search ends there. Translated texts may
// pass through here again, so an English text must not also be the German key of a row with a
// different English, or the second pass would change it. phrases() relies on these answers too:
// "Tonart prüfen Stimmungsmessungen streuen" is no row, but its two halves are, giving "Check key
// Tuning estimates vary".
std::optional<QString> tableTranslation(const QString& german) {
    // The hash is filled once, on the first lookup, and makes the list first if nothing has asked
    // for it yet. After that a lookup costs about the same however many rows there are, which
    // counts because phrases() and sentenceRuns() may look up many word or sentence runs for a
    // single text. Nothing changes the hash afterwards, so lookups from several threads need no
    // lock.
    static const QHash<QString, QString> index = [] {
        // The index runs from German to English only. Two German texts may therefore share one
        // English, as texts::setManually() and texts::setItManually() both give "Set manually",
        // but there is no way back from an English text to its key. QString shares its data
        // between copies, so the index holds the list's strings without duplicating their
        // characters.
        QHash<QString, QString> byGerman;
        // insert() replaces the value of a key that is already there, so if two rows have the same
        // German, the later one in the list wins without any message. This can also happen when
        // two texts:: functions return the same words, or when a literal repeats one of them,
        // which the rows themselves do not show. Apart from such duplicates the order of the rows
        // has no effect on the result.
        for (const TranslationEntry& entry : translationTable()) byGerman.insert(entry.german, entry.english);
        return byGerman;
    }();
    // constFind() keeps a missing key apart from a stored value. Reading with value() or
    // operator[] would give an empty QString for an unknown text, and a caller would then show
    // nothing where it should show the German.
    const auto found = index.constFind(german);
    // A miss is the normal case for file names, numbers and joined texts, not an error.
    // toEnglish() then tries the patterns and the composite rules, and leaves the text as it is
    // when none of them changes it.
    if (found == index.constEnd()) return std::nullopt;
    // The caller gets its own QString, which shares the characters with the index until one side
    // is changed, so changing the result cannot alter the table. Whatever the row holds counts as
    // the translation, even an empty English, which toEnglish() would take over and so blank the
    // element; each row needs a real text on the right, and a word that is the same in both
    // languages is repeated there.
    return *found;
}

}  // namespace korvani
