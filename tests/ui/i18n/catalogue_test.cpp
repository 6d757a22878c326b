// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

// Every German text the program can show, and what the English interface shows for it. A
// text added to a texts header fails NamesEveryFunctionOfTheTextsHeaders until it has its
// place here, and then EveryTextShowsInEnglish until it has a translation.

#include "print_qstring.h"

#include "core/analysis/decision_texts.h"
#include "core/audio/audio_texts.h"
#include "jobs/analysis/analysis_texts.h"
#include "jobs/export/export_texts.h"
#include "jobs/keycheck/keycheck_texts.h"
#include "playback/playback_texts.h"
#include "session/session_texts.h"
#include "ui/i18n/language.h"
#include "ui/i18n/translate.h"
#include "ui/i18n/translation_table.h"
#include "ui/model/analysis_note.h"
#include "ui/model/list_panel.h"
#include "ui/model/model_texts.h"
#include "ui/window/window_texts.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QSet>

namespace korvani {
namespace {

// Sends German interface texts through translateText and compares the outcome with the translation
// table, with English written out by hand, or with English put together from translated pieces.
// One list, catalogue(), feeds two tests: the first checks what its entries become in English, the
// second compares their function names with the names found by scanning header sources. The
// remaining tests put texts into their surroundings: failures behind a prefix, the rows and
// headings of the track list, and analysis notes for combinations of five conditions. The
// translation checks go through english(), which hands the target language over with each call.
QString english(const QString& text) { return translateText(text, QString(kEnglish)); }

// Selects the check EveryTextShowsInEnglish applies to an entry. Table compares with the table's
// answer, Composed with the entry's own English, Same and StaysGerman with the German text.
// OwnLanguage and NotShown have no expected text. Whatever the kind, translating the result a
// second time must leave it unchanged.
enum class InEnglish {
    Table,        // a whole text of the table
    Composed,     // built from parts: the English is given
    Same,         // reads the same in both languages
    StaysGerman,  // left German on purpose (see the entry)
    OwnLanguage,  // the place that shows it picks the language itself
    NotShown,     // never shown in the window
};

// One text as its function returns it for sample arguments. The defaults let an entry with two
// values mean Table, the strictest kind, so a new text needs a table translation unless its entry
// says otherwise. A Composed entry has to give its English as well: left out, it stays empty and
// the comparison fails for a text that shows something.
struct CatalogueText {
    // The bare name without namespace or arguments. It has to match the name in the header letter
    // for letter, because the header scan compares the two as strings.
    const char* function;
    QString german;
    InEnglish inEnglish = InEnglish::Table;
    // Read for Composed only; with another kind a value given here is ignored.
    QString english = {};
};

// Builds the list anew on each call by running the text functions, so a changed German wording
// arrives here by itself and then misses its old table key. A function may appear more than once
// with different arguments, as headroomPeak does with -6 and -8. The name check is content with
// one entry, so a further value is tested only if it is added here by hand. No check depends on
// the order of entries.
std::vector<CatalogueText> catalogue() {
    using namespace texts;
    using enum InEnglish;
    // Sample arguments show up in the expected English: analyzingSection(1, 4) counts from zero
    // and reads "2/4". Where an argument is itself a German text, as in playbackFailed or
    // exportTooltip, the expected English has that inner part translated too.
    return {
        // core/audio
        {"notAnMp3", notAnMp3()},
        {"monoOrStereoOnly", monoOrStereoOnly()},
        {"invalidCutPoint", invalidCutPoint()},
        {"channelLengthsDiffer", channelLengthsDiffer()},
        {"invalidHeadroom", invalidHeadroom()},
        {"wavTooLarge", wavTooLarge()},
        {"headroomWouldSilence", headroomWouldSilence()},
        {"profileUniversal", profileUniversal()},
        {"profileStudioOne", profileStudioOne()},
        {"profileCubase", profileCubase()},
        {"profileFlStudio", profileFlStudio()},
        {"profileProTools", profileProTools()},
        {"profileBitwig", profileBitwig()},
        {"profileReaper", profileReaper()},
        {"profileAbleton", profileAbleton()},
        {"profileLogic", profileLogic()},
        {"headroomUnchanged", headroomUnchanged()},
        // Written with the hyphen-minus; the English forms are keyed with the typographic minus.
        {"headroomPeak", headroomPeak(-6)},
        {"headroomPeak", headroomPeak(-8)},

        // core/analysis
        {"veryConfident", veryConfident()},
        {"confidentlyDetected", confidentlyDetected()},
        {"goodAgreement", goodAgreement()},
        {"pleaseCheck", pleaseCheck()},
        {"keyAmbiguous", keyAmbiguous()},
        {"setManually", setManually()},
        {"setItManually", setItManually()},
        {"analyzing", analyzing()},
        {"bpmConfirmed", bpmConfirmed()},
        {"checkBpm", checkBpm()},
        {"tempoVaries", tempoVaries()},
        {"noStableStartAboveThreshold", noStableStartAboveThreshold()},

        // jobs
        {"analyzingSection", analyzingSection(1, 4), Composed, "Analyzing section 2/4"},
        {"analysisNotStarted", analysisNotStarted()},
        {"analysisTooSlow", analysisTooSlow()},
        {"outOfMemory", outOfMemory(), Same},
        {"analysisStopped", analysisStopped(), NotShown},  // a stopped job's answer goes nowhere
        {"keyCheckTooSlow", keyCheckTooSlow()},
        {"keyCheckNotStarted", keyCheckNotStarted()},
        {"exportNotStarted", exportNotStarted()},
        {"noExportableTrack", noExportableTrack()},
        {"zipNotWritten", zipNotWritten()},
        {"zipTooLarge", zipTooLarge()},

        // playback
        {"noAudioOutput", noAudioOutput()},
        {"noAudioOutputDevice", noAudioOutputDevice()},
        {"noStereoOutputDevice", noStereoOutputDevice()},
        {"outputRefusedRate", outputRefusedRate()},
        {"outputDidNotStart", outputDidNotStart()},
        {"outputClosed", outputClosed()},
        {"outputNotResponding", outputNotResponding()},
        {"tooManySources", tooManySources()},
        {"noAudioToPlay", noAudioToPlay()},
        {"resamplerNotReady", resamplerNotReady()},

        // session
        {"waitingForAnalysis", waitingForAnalysis()},
        {"waitingForReanalysis", waitingForReanalysis()},
        {"loadingAudio", loadingAudio()},
        {"preparingAnalysis", preparingAnalysis()},
        {"ready", ready()},
        {"wrongExtension", wrongExtension()},
        {"sizeLimit", sizeLimit()},
        {"fileTooLarge", fileTooLarge("Intro.wav"), Composed, "Intro.wav: maximum 250 MB per track."},
        {"tooManyTracks", tooManyTracks()},
        {"formatNotRecognised", formatNotRecognised()},
        {"rateNotSupported", rateNotSupported()},
        {"tooLong", tooLong()},
        {"tooManyChannels", tooManyChannels()},
        {"cannotDecode", cannotDecode()},
        {"sessionMemoryFull", sessionMemoryFull()},
        {"notARegularFile", notARegularFile()},
        {"waitForAnalysis", waitForAnalysis()},
        {"playbackFailed", playbackFailed(noAudioOutputDevice()), Composed, "Playback failed: no audio output device"},
        {"loopDoesNotFit", loopDoesNotFit(4), Composed, "4-bar loop does not fit in the track from Sample 0 at this BPM."},
        {"noStableStart", noStableStart()},
        {"startDetectedAgain", startDetectedAgain()},
        {"notEnoughSignal", notEnoughSignal()},
        {"crossCheckingKey", crossCheckingKey()},
        // The read_track_analysis tool speaks to an assistant's tool registry, not the window.
        {"noParametersAllowed", noParametersAllowed(), NotShown},
        {"readTrackAnalysisTitle", readTrackAnalysisTitle(), NotShown},
        {"readTrackAnalysisDescription", readTrackAnalysisDescription(), NotShown},
        {"trackFailure", trackFailure("Intro.wav", tooLong()), Composed, "Intro.wav: Maximum 20 minutes per track."},

        // ui/model
        {"checkKey", checkKey()},
        {"noTracksYet", noTracksYet()},
        {"addSomeFiles", addSomeFiles()},
        {"prepareTrack", prepareTrack()},
        {"secondMethodBpm", secondMethodBpm("128.46"), Composed, "Second method: 128.46 BPM"},
        {"confidencePercent", confidencePercent(72), Composed, "Confidence 72%"},
        // The key meter's title: in English the meter writes "Key" in front of the tier itself.
        {"keyColon", keyColon(veryConfident()), OwnLanguage},
        {"thresholdSensitive", thresholdSensitive()},
        {"thresholdNormal", thresholdNormal()},
        {"thresholdStrict", thresholdStrict()},
        {"sampleZeroRemoved", sampleZeroRemoved("12.34"), Composed, "Sample 0 automatic · 12.34 ms removed"},
        {"preparingWavExport", preparingWavExport()},
        {"tracksExportedAsZip", tracksExportedAsZip(3), Composed, "3 tracks exported as ZIP."},
        {"wavExported", wavExported()},
        {"exportFailed", exportFailed(wavTooLarge()), Composed, "Export failed: The WAV is too large."},
        {"zipExported", zipExported()},
        {"wavExportedAs", wavExportedAs("Intro_A-Minor_120BPM.wav"), Composed, "WAV exported: Intro_A-Minor_120BPM.wav"},
        {"exportCancelled", exportCancelled()},
        {"rawExportBytesExpected", rawExportBytesExpected()},
        {"exportPathNotLocked", exportPathNotLocked()},
        {"noExportPathSelected", noExportPathSelected()},
        {"readyCount", readyCount(3), Composed, "3 ready"},
        {"removeFile", removeFile("Intro.wav"), Composed, "Remove Intro.wav"},
        {"reanalyze", reanalyze()},
        {"analysisQueued", analysisQueued()},
        {"analysing", analysing()},
        {"crossCheckingKeyNote", crossCheckingKeyNote()},
        {"setBpmAndKeyForExport", setBpmAndKeyForExport()},
        {"exportWav", exportWav()},
        {"exportSessionAsZip", exportSessionAsZip()},
        {"exportTooltip", exportTooltip(exportWav(), "Ableton Live", "BPM/Key im Dateinamen · Live ignoriert ACID-Tags"),
         Composed, "Export WAV for Ableton Live · BPM/key in filename · Live ignores ACID tags"},
        {"headroomOffTip", headroomOffTip()},
        {"headroomTip", headroomTip(6)},
        {"headroomTip", headroomTip(8)},
        {"perfectLoop", perfectLoop(8, 32), Same},
        {"tooShortFor", tooShortFor("3.75", "15", "4.2", 4), Composed, "3.75 bars · 15 beats · 4.2 ms too short for 4 bars"},
        {"tooLongFor", tooLongFor("8.02", "32.1", "37", 8), Composed, "8.02 bars · 32.1 beats · 37 ms too long for 8 bars"},
        {"barsAndBeats", barsAndBeats("5.5", "22"), Composed, "5.5 bars · 22 beats"},
        {"playFromCut", playFromCut()},
        {"stopPlayback", stopPlayback()},
        {"closestKeysTip", closestKeysTip()},
        {"closest", closest()},
        {"harmonic", harmonic()},
        {"keyBySection", keyBySection()},
        {"methodsDisagree", methodsDisagree()},
        {"sectionsDiffer", sectionsDiffer()},
        {"tuningVaries", tuningVaries()},
        {"keyAnalysisIncomplete", keyAnalysisIncomplete()},
        {"tuningIncomplete", tuningIncomplete()},
        {"crossCheckUnavailable", crossCheckUnavailable()},

        // ui/window
        {"productName", productName(), Same},
        {"productCaps", productCaps(), Same},
        {"editionCaps", editionCaps(), Same},
        {"aboutAndLicences", aboutAndLicences()},
        {"localProcessing", localProcessing(), Same},
        {"audioStaysOnDevice", audioStaysOnDevice()},
        {"versionLine", versionLine("1.1.0"), Same},
        {"tracksCaption", tracksCaption(), Same},
        {"sessionTitle", sessionTitle(), Same},
        {"addAudioFiles", addAudioFiles()},
        {"addTrack", addTrack()},
        {"orDropHere", orDropHere()},
        {"sessionAsZip", sessionAsZip()},
        {"analysisProgress", analysisProgress()},
        {"kvn", kvn(), Same},
        {"addTrackAndStart", addTrackAndStart()},
        {"analysedAutomatically", analysedAutomatically()},
        {"fileStaysLocal", fileStaysLocal()},
        {"reanalyzeTip", reanalyzeTip()},
        {"removeTrack", removeTrack()},
        {"tempoCaption", tempoCaption(), Same},
        {"keyCaption", keyCaption()},
        {"chooseKey", chooseKey()},
        {"startPointAndGrid", startPointAndGrid()},
        {"halveOrDouble", halveOrDouble()},
        {"halfTempo", halfTempo()},
        {"doubleTempo", doubleTempo()},
        {"thirdsGroup", thirdsGroup()},
        {"threeHalvesTempo", threeHalvesTempo()},
        {"twoThirdsTempo", twoThirdsTempo()},
        {"fineMeasurement", fineMeasurement("165"), Composed, "Fine measurement: 165 BPM"},
        {"fineMeasurementTip", fineMeasurementTip()},
        {"keyCodes", keyCodes()},
        {"showCamelot", showCamelot()},
        {"showOpenKey", showOpenKey()},
        {"bpmConfidence", bpmConfidence()},
        {"keyConfidence", keyConfidence()},
        {"sharpsOrFlats", sharpsOrFlats()},
        {"showSharps", showSharps()},
        {"showFlats", showFlats()},
        {"measuredTuning", measuredTuning()},
        {"thresholdCaption", thresholdCaption(), Same},
        {"thresholdGroup", thresholdGroup()},
        {"reanalyzeSampleZero", reanalyzeSampleZero()},
        {"waveformName", waveformName()},
        {"waveZoomGroup", waveZoomGroup()},
        {"waveZoomTip", waveZoomTip()},
        {"waveZoomName", waveZoomName()},
        {"waveGainTip", waveGainTip()},
        {"waveGainName", waveGainName()},
        {"exportCaption", exportCaption(), Same},
        {"headroomCaption", headroomCaption(), Same},
        {"headroomGroup", headroomGroup()},
        {"exportWavCaption", exportWavCaption()},
        {"chooseTargetDaw", chooseTargetDaw()},
        {"metronome", metronome()},
        {"loopRangesName", loopRangesName()},
        {"loopHint", loopHint()},
        {"metronomeTip", metronomeTip()},
        {"audioCaption", audioCaption(), Same},
        {"clickCaption", clickCaption()},
        {"audioVolumeTip", audioVolumeTip()},
        {"clickVolumeTip", clickVolumeTip()},
        {"audioVolumeName", audioVolumeName()},
        {"clickVolumeName", clickVolumeName()},
        {"sampleZeroFlag", sampleZeroFlag(), Same},
        {"lookIn", lookIn()},
        {"fileNameCaption", fileNameCaption()},
        {"fileTypeCaption", fileTypeCaption()},
        {"openFiles", openFiles()},
        {"cancelChoice", cancelChoice()},
        {"parentFolderTip", parentFolderTip()},
        {"homeFolderTip", homeFolderTip()},
        {"folderContents", folderContents()},
        {"nameColumn", nameColumn()},
        {"sizeColumn", sizeColumn()},
        {"modifiedColumn", modifiedColumn()},
        {"notFound", notFound("Intro.wav"), Composed, "Not found: Intro.wav"},
        {"folderUnreadable", folderUnreadable("Permission denied"), Composed, "Cannot read the folder: Permission denied"},
        {"aboutText", aboutText()},
        {"closeAbout", closeAbout()},
        {"creditsAnalysis", creditsAnalysis(), Composed, "Analysis: "},
        {"creditsZip", creditsZip(), Same},
        {"creditsMetadata", creditsMetadata(), Composed, "Metadata: "},
        {"essentiaLicence", essentiaLicence()},
        {"keyFinderLicence", keyFinderLicence()},
        {"zipWriterLicence", zipWriterLicence()},
        {"metadataLicences", metadataLicences()},
    };
}

// Compares the translator's full path with the expectation of each entry. For Table entries the
// table is also asked directly, so a text that is in the table but comes out of translateText
// differently fails as well.
TEST(Catalogue, EveryTextShowsInEnglish) {
    for (const CatalogueText& entry : catalogue()) {
        // All entries share the same few assertions, so the trace is what tells which function's
        // text failed.
        SCOPED_TRACE(entry.function);
        const QString shown = english(entry.german);
        // There is no default branch, so a compiler that warns about incomplete switches points
        // here when a kind is added.
        switch (entry.inEnglish) {
        case InEnglish::Table: {
            const auto known = tableTranslation(entry.german);
            // Has to be an ASSERT, since the next line dereferences the result. It ends the whole
            // test, so entries after the first missing one are not checked in that run; the other
            // mismatches are collected and the loop goes on.
            ASSERT_TRUE(known) << "not in the translation table: " << entry.german.toStdString();
            EXPECT_EQ(shown, *known);
            break;
        }
        case InEnglish::Composed: EXPECT_EQ(shown, entry.english); break;
        // Both kinds expect the German text back untouched, for example perfectLoop(8, 32). They
        // differ only in the reason the entry states.
        case InEnglish::Same:
        case InEnglish::StaysGerman: EXPECT_EQ(shown, entry.german); break;
        case InEnglish::OwnLanguage:
        case InEnglish::NotShown: break;
        }
        // Runs for all kinds, including those without an expected text. It fails when an English
        // result is itself a key of the table or matches a rule for composed texts, so that a
        // second pass would alter it.
        EXPECT_EQ(english(shown), shown) << "translating the English again changes it";
    }
}

// Collects the names in the catalogue and the names in the headers as two sets and requires them
// to be equal. Only names count: overloads and repeated entries fall together into one, and
// arguments are not looked at.
TEST(Catalogue, NamesEveryFunctionOfTheTextsHeaders) {
    QSet<QString> catalogued;
    for (const CatalogueText& entry : catalogue()) catalogued.insert(QString::fromUtf8(entry.function));

    // Reads the headers as plain text. From "inline QString headroomPeak(" it captures
    // headroomPeak; line breaks between the words are accepted. A function declared in another
    // form, such as "inline const QString&" or "inline static QString", is not found, while one
    // inside a comment would be.
    static const QRegularExpression function(QStringLiteral("inline\\s+QString\\s+(\\w+)\\s*\\("));
    QSet<QString> defined;
    // The macro has to be a string literal holding the header paths separated by '|'. A header
    // left out of it is not scanned: its catalogued functions are then reported as being in no
    // header, and its uncatalogued ones go unnoticed.
    const QStringList headers = QStringLiteral(KORVANI_TEXTS_HEADERS).split(u'|');
    for (const QString& path : headers) {
        QFile header(path);
        // Stops at once on an unreadable header; going on would report all its catalogued names as
        // gone and hide the real cause.
        ASSERT_TRUE(header.open(QIODevice::ReadOnly)) << path.toStdString();
        const QString source = QString::fromUtf8(header.readAll());
        qsizetype found = 0;
        for (auto matches = function.globalMatch(source); matches.hasNext(); ++found) defined.insert(matches.next().captured(1));
        // Guards the pattern itself. If a header changed its style of declaration and nothing
        // matched, it would add no names, and new texts in it would never be asked for.
        EXPECT_GT(found, 0) << "no texts found in " << path.toStdString();
    }
    // Catches a function that was added to a header without an entry.
    for (const QString& name : defined)
        EXPECT_TRUE(catalogued.contains(name)) << "texts::" << name.toStdString() << " has no place in the catalogue";
    // Catches an entry left behind after its function was renamed or removed.
    for (const QString& name : catalogued)
        EXPECT_TRUE(defined.contains(name)) << "texts::" << name.toStdString() << " is in no texts header any more";
}

// The failure texts that reach a notice after a file name or "Export fehlgeschlagen: ", so
// that the composite rules leave none of them half German.
TEST(Catalogue, EveryFailureBehindItsPrefix) {
    using namespace texts;
    // Kept by hand: nothing compares this list with the failures the program can raise, so a new
    // one has to be added here too.
    const QString trackFailures[] = {notAnMp3(),    formatNotRecognised(), rateNotSupported(),   tooLong(),
                                     tooManyChannels(), cannotDecode(),    sessionMemoryFull(),  notEnoughSignal(),
                                     analysisNotStarted(), analysisTooSlow(), keyCheckTooSlow(), keyCheckNotStarted()};
    // The ". " inside the name looks like the end of a sentence. A rule that split the notice
    // there would translate or lose part of the name, which has to come back letter for letter in
    // front of the translated failure.
    const QString fileName = QStringLiteral("Live. Take 2.wav");  // sentences of its own
    for (const QString& failure : trackFailures) {
        const auto known = tableTranslation(failure);
        ASSERT_TRUE(known) << failure.toStdString();
        // The expected text takes its second half from the table, so rewording a translation needs
        // no change here. The colon and blank after the file name are fixed.
        EXPECT_EQ(english(trackFailure(fileName, failure)), fileName + ": " + *known);
    }
    // Also kept by hand. Each failure needs a table entry of its own, because the prefix is
    // translated separately from what follows it.
    const QString exportFailures[] = {monoOrStereoOnly(),  invalidCutPoint(),    channelLengthsDiffer(),
                                      invalidHeadroom(),   wavTooLarge(),        exportNotStarted(),
                                      noExportableTrack(), zipNotWritten(),      zipTooLarge(),
                                      rawExportBytesExpected(), exportPathNotLocked(), noExportPathSelected()};
    for (const QString& failure : exportFailures) {
        const auto known = tableTranslation(failure);
        ASSERT_TRUE(known) << failure.toStdString();
        // The English prefix is spelled out, so changing it means changing this line and the
        // exportFailed entry in the catalogue.
        EXPECT_EQ(english(exportFailed(failure)), "Export failed: " + *known);
    }
}

// Makes one channel of silence, since the vector fills its floats with zero. 8000 frames at a rate
// of 8000 are one second. The frame count must not be negative: the cast to size_t would turn it
// into an enormous length.
SharedAudio audioOf(int rate, std::int64_t frames) {
    auto audio = std::make_shared<DecodedAudio>();
    audio->sampleRate = rate;
    audio->channels.assign(1, std::vector<float>(static_cast<std::size_t>(frames)));
    return audio;
}

// Runs texts through the code that assembles the list, with one track for each state a row can
// show here: failed, nothing known, tempo only, and complete. The order of the add calls fixes the
// row numbers checked below.
TEST(Catalogue, TextsTheListPanelBuilds) {
    std::vector<Track> tracks;
    // The returned reference points into the vector, and the next call may move its elements. Each
    // track must therefore be filled in before another is added; only the last one, complete, may
    // still be used afterwards.
    auto add = [&](TrackStatus status, const QString& name, bool withAudio) -> Track& {
        tracks.push_back(newTrack(SourceFile{name, "/x/" + name, 1}));
        tracks.back().status = status;
        if (withAudio) tracks.back().buffer = audioOf(8000, 8000);
        return tracks.back();
    };
    add(TrackStatus::Error, "Intro.wav", false).message = texts::tooLong();
    // Ready in status and with audio, yet without tempo or key, so its row has to ask for both.
    add(TrackStatus::Ready, "Empty.wav", true);
    Track& tempoOnly = add(TrackStatus::Ready, "Tempo.wav", true);
    tempoOnly.bpm = 90;
    Track& complete = add(TrackStatus::Ready, "Loop.wav", true);
    complete.bpm = 128.25;
    complete.key = "C# Minor";

    const ListPanel panel = listPanel(tracks, complete.id, false);
    EXPECT_EQ(english(panel.kicker), "TRACKS");
    EXPECT_EQ(english(panel.title), "Session 04");
    // Three tracks have the status Ready, but only Loop.wav has both tempo and key, and it alone
    // is counted.
    EXPECT_EQ(english(panel.readyCount), "1 ready");
    // Must stop the test on a wrong count, because the lines below index rows 0 to 3 without a
    // check.
    ASSERT_EQ(panel.rows.size(), 4u);
    EXPECT_EQ(english(panel.rows[0].removeLabel), "Remove Intro.wav");
    // A failed track shows its message in place of tempo and key, and that message has to be
    // translated as well.
    EXPECT_EQ(english(panel.rows[0].meta), "Maximum 20 minutes per track.");
    EXPECT_EQ(english(panel.rows[1].meta), "Check BPM · Check key");
    // The known tempo stays as it is while the missing key turns into a request, so the translator
    // has to treat the two halves separately.
    EXPECT_EQ(english(panel.rows[2].meta), "90 BPM · Check key");
    EXPECT_EQ(english(panel.rows[3].meta), "128.25 BPM · C# Minor");
    // The hint is checked on a panel built from no tracks at all.
    EXPECT_EQ(english(listPanel(std::vector<Track>{}, {}, false).emptyHint), "Add MP3, WAV, FLAC, OGG/OPUS, M4A or AAC.");
    EXPECT_EQ(english(trackHeading(complete).kicker), "PREPARE TRACK");
}

// Every note the analysis can write: the checks joined by " · ", the warnings by blanks,
// both parts by " · ". The English note is made of the English pieces in the same way.
TEST(Catalogue, EveryAnalysisNote) {
    // Each bit switches one condition, giving 32 combinations: 1 confirms the tempo, 2 removes the
    // key, 4 sets the BPM to zero, 8 widens the spread, 16 marks the track silent. With flags 13
    // (1 + 4 + 8) the expected note is the confirmation, " · ", then the BPM and tempo warnings
    // with a blank between them.
    for (int flags = 0; flags < 32; ++flags) {
        AnalysisResult result;
        result.tempoConsensus = flags & 1;
        result.key = (flags & 2) ? QString() : QStringLiteral("A Minor");
        result.bpm = (flags & 4) ? 0 : 120;
        // The two values only have to lie on either side of the limit for a varying tempo; the
        // limit itself is not tested.
        result.spread = (flags & 8) ? 3 : 0.5;
        TrackAnalysisView view;
        // The view keeps a pointer, so result has to live at least as long as view. Both belong to
        // the same pass of the loop.
        view.result = &result;
        view.silent = flags & 16;

        // The whole note is compared, so the warnings must be collected in the order analysisNote
        // writes them. Silence comes first although it has the highest bit.
        QStringList warnings;
        if (view.silent) warnings << english(texts::noStableStartAboveThreshold());
        if (flags & 2) warnings << english(texts::keyAmbiguous());
        if (flags & 4) warnings << english(texts::checkBpm());
        if (flags & 8) warnings << english(texts::tempoVaries());
        QStringList parts;
        if (result.tempoConsensus) parts << english(texts::bpmConfirmed());
        // Added only when there are warnings, otherwise a confirmed tempo would be followed by a
        // separator with nothing behind it.
        if (!warnings.isEmpty()) parts << warnings.join(u' ');

        // With flags 0 both lists are empty and the note is expected to be empty too.
        EXPECT_EQ(english(analysisNote(view)), parts.join(QStringLiteral(" · "))) << "flags " << flags;
    }

    // While busy, the note comes from the message and not from a result, so none is set here.
    TrackAnalysisView busy;
    busy.phase = TrackAnalysisView::Phase::Busy;
    const QString messages[] = {texts::waitingForAnalysis(), texts::waitingForReanalysis(), texts::loadingAudio(),
                                texts::preparingAnalysis(),  texts::analyzingSection(0, 4)};
    for (const QString& message : messages) {
        busy.message = message;
        // The progress message is expected in English with " …" behind it, so the translator has
        // to recognise a message with this ending attached.
        EXPECT_EQ(english(analysisNote(busy)), english(message) + " …");
        // Without this, a missing translation would pass the check above, since both sides would
        // show the same German text.
        EXPECT_NE(english(message), message);
    }
    // The cross-check's row label has a sentence of its own in the note.
    busy.message = texts::crossCheckingKey();
    // Written out in full, because appending " …" to the translated row label is not what the note
    // shows in this case.
    EXPECT_EQ(english(analysisNote(busy)), QStringLiteral("Cross-checking key independently …"));
}

}  // namespace
}  // namespace korvani
