// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "core/audio/export_name.h"
#include "ui/model/export_flow.h"
#include "core/audio/export_profiles.h"
#include "export_checks.h"
#include "fake_save_dialog.h"
#include "fixtures.h"
#include "jobs/export/export_body.h"
#include "export_gate.h"
#include "session_harness.h"
#include "shell/export_commands.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace korvani {
namespace {

using namespace exportchecks;
using korvani::testing::FakeSaveDialog;
using korvani::testing::SessionFixture;
using korvani::testing::failure;
using korvani::testing::success;
using korvani::testing::waitUntil;

using Gate = korvani::testing::ExportGate;

// A session whose exports are saved through the shell's real commands, with the dialog
// answered by the test.
struct Harness {
    // The flow keeps using the given store, so a store passed in must outlive the harness. Notices
    // of the export and of the saving go into one list, which lets tests check their order across
    // both. The lambdas capture this, so a harness must stay where it was built.
    explicit Harness(ExportJobOptions options = {}, PreferencesStore* store = nullptr) {
        addExportCommands(table, pending, dialog);
        flow = std::make_unique<ExportFlow>(*fixture.session, save, store ? *store : preferences, std::move(options));
        QObject::connect(flow.get(), &ExportFlow::notice, [this](const QString& text) { notices << text; });
        QObject::connect(&save, &SaveFlow::notice, [this](const QString& text) { notices << text; });
    }
    // Adds files and answers their analyses in order: a tempo and key, or a failure. Files
    // beyond the outcomes stay in analysis.
    void addTracks(const QStringList& paths, const std::vector<AnalysisOutcome>& outcomes) {
        // Analyses are answered one at a time: settle until the next one is waiting, then answer
        // it. The last settle lets the final answer reach the session. A failed ASSERT leaves only
        // this function, not the test that called it.
        fixture.add(paths);
        for (const AnalysisOutcome& outcome : outcomes) {
            ASSERT_TRUE(fixture.settle());
            ASSERT_FALSE(fixture.stage->pending.empty());
            fixture.stage->answer(outcome);
        }
        ASSERT_TRUE(fixture.settle());
    }
    // Makes one stereo file per outcome, each 0.1 s longer than the one before, so that tracks can
    // be told apart by their length. No track stays in analysis.
    void addTracks(const std::vector<AnalysisOutcome>& outcomes) {
        QStringList paths;
        for (std::size_t i = 0; i < outcomes.size(); ++i)
            paths << fixtures::tone(QStringLiteral("export-flow-%1.wav").arg(i), 0.5 + 0.1 * static_cast<double>(i),
                                    44100, 2);
        addTracks(paths, outcomes);
    }
    // An idle flow alone is not enough, since the result is told by the last notice. Tests must
    // therefore name the final text, not one in between; a different ending runs into the time
    // limit and returns false.
    bool finished(const QString& lastNotice) {
        return waitUntil([&] { return !flow->busy() && !notices.isEmpty() && notices.last() == lastNotice; }, 60000);
    }

    // The order of these members matters. The save flow refers to the table, and the export flow
    // to the session, the save flow and the preferences, so it is declared after them and
    // destroyed before them.
    SessionFixture fixture;
    FakeSaveDialog dialog;
    PendingExportPath pending;
    NativeCommandTable table;
    SaveFlow save{table};
    MemoryPreferences preferences;
    std::unique_ptr<ExportFlow> flow;
    QStringList notices;
};

const QString kPreparing = QString::fromUtf8("WAV-Export wird vorbereitet …");

TEST(ExportFlow, SessionExportTakesOnlyReadyTracksIntoTheArchive) {
    Harness h;
    // Ready; failed without a key; ready with the same file name (from another folder), key and
    // tempo; still analysing.
    const QString elsewhere = scratch("flow-session-source") + "/export-flow-0.wav";
    // QFile::copy returns false if the target exists, so the result is asserted. The copy shares
    // its name with the first track but is longer, which later tells the two entries apart.
    ASSERT_TRUE(QFile::copy(fixtures::tone("export-flow-longer.wav", 0.7, 44100, 2), elsewhere));
    h.addTracks({fixtures::tone("export-flow-0.wav", 0.5, 44100, 2), fixtures::tone("export-flow-1.wav", 0.6, 44100, 2),
                 elsewhere, fixtures::tone("export-flow-3.wav", 0.5, 44100, 2)},
                {success(120, "A Minor"), failure("Analyse fehlgeschlagen."), success(120, "A Minor")});
    ASSERT_EQ(h.fixture.session->tracks().size(), 4u);
    // Three outcomes for four files: the last track has to be unfinished for the test to show that
    // it is left out.
    ASSERT_EQ(h.fixture.at(3).status, TrackStatus::Analyzing);
    EXPECT_TRUE(h.flow->sessionExportEnabled());

    const QString dir = scratch("flow-session");
    // The answer of the dialog must be set before the export starts, because the dialog is asked
    // along the way.
    h.dialog.choose(dir + "/saved.zip");
    h.flow->doExport(true);
    // These states must hold as soon as doExport returns, before any background work has finished;
    // the buttons depend on them.
    EXPECT_TRUE(h.flow->busy());
    EXPECT_TRUE(h.fixture.session->exporting());
    EXPECT_FALSE(h.flow->sessionExportEnabled());
    ASSERT_TRUE(h.finished("ZIP exportiert."));
    // The count is that of the tracks in the archive, 2, not the 4 in the session.
    EXPECT_EQ(h.notices, QStringList({kPreparing, "2 Tracks als ZIP exportiert.", "ZIP exportiert."}));
    EXPECT_FALSE(h.fixture.session->exporting());
    ASSERT_EQ(h.dialog.shown.size(), 1u);
    EXPECT_EQ(h.dialog.shown[0].proposedName, "KVN-Session.zip");

    const auto report = inspectZip(dir + "/saved.zip", dir + "/out");
    ASSERT_TRUE(report.has_value());
    const QJsonArray entries = (*report)["entries"].toArray();
    const QString name = exportName(h.fixture.at(0).file.name, "A Minor", 120);
    ASSERT_EQ(entries.size(), 2);
    // Both tracks lead to the same name, so the second entry gets "_2" in front of the extension
    // instead of replacing the first.
    EXPECT_EQ(entries[0].toObject()["name"].toString(), name);
    EXPECT_EQ(entries[1].toObject()["name"].toString(), QString(name).replace(".wav", "_2.wav"));
    // The second entry is the third track's audio (0.7 s), not the failed one's.
    const auto chunks = riffChunks(readFile(dir + "/out/" + entries[1].toObject()["name"].toString()));
    ASSERT_TRUE(chunks.has_value());
    // Frames from the start point on, times 2 channels, times 3 bytes per sample. With a start of
    // 0, 0.7 s at 44100 Hz would be 30870 frames and 185220 bytes.
    const DecodedAudio& third = *h.fixture.at(2).buffer;
    EXPECT_EQ(findChunk(*chunks, "data")->body.size(), (third.frames() - h.fixture.at(2).start) * 2 * 3);
}

// The session export does not turn into a WAV export when only one track is ready, and the notice
// keeps its plural form.
TEST(ExportFlow, OneReadyTrackStillMakesANamedArchiveAndTheSessionNotice) {
    Harness h;
    h.addTracks({success(98.5, "C# Major")});
    const QString dir = scratch("flow-one");
    h.dialog.choose(dir + "/KVN-Session.zip");
    h.flow->doExport(true);
    ASSERT_TRUE(h.finished("ZIP exportiert."));
    EXPECT_EQ(h.notices, QStringList({kPreparing, "1 Tracks als ZIP exportiert.", "ZIP exportiert."}));
    const auto report = inspectZip(dir + "/KVN-Session.zip");
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ((*report)["entries"].toArray().size(), 1);
}

TEST(ExportFlow, SingleExportSavesTheSelectedTracksWav) {
    Harness h;
    h.addTracks({success(120, "A Minor")});
    const QString name = exportName(h.fixture.at(0).file.name, "A Minor", 120);
    const QString dir = scratch("flow-single");
    h.dialog.choose(dir + "/typed-by-user.wav");
    // Playback is marked as running so that the test can see the export end it, at once and with a
    // single signal.
    h.fixture.session->setPlaying(h.fixture.at(0).id);
    int stopped = 0;
    QObject::connect(h.fixture.session.get(), &Session::playbackStopped, [&] { ++stopped; });

    h.flow->doExport(false);
    EXPECT_TRUE(h.fixture.session->playing().isEmpty());
    EXPECT_EQ(stopped, 1);
    // The notice names the proposed file, whatever the user typed.
    ASSERT_TRUE(h.finished("WAV exportiert: " + name));
    EXPECT_EQ(h.notices, QStringList({kPreparing, QString::fromUtf8("WAV exportiert. Bereit für deine DAW."),
                                      "WAV exportiert: " + name}));
    EXPECT_EQ(h.dialog.shown.at(0).proposedName, name);
    EXPECT_EQ(h.dialog.shown.at(0).filterName, "WAV Audio");
    const auto chunks = riffChunks(readFile(dir + "/typed-by-user.wav"));
    ASSERT_TRUE(chunks.has_value());
    // The order is checked too: the data chunk comes last, after the tempo and text chunks.
    EXPECT_EQ(chunkIds(*chunks), "fmt |acid|LIST|data");
}

// The gate holds the export open, so the calls made meanwhile surely meet a running one.
TEST(ExportFlow, NothingToExportOrAnExportRunningMeansDoNothing) {
    Gate gate;
    Harness h(gate.options());
    h.flow->doExport(true);  // empty session
    h.flow->doExport(false);
    EXPECT_FALSE(h.flow->busy());
    EXPECT_TRUE(h.notices.isEmpty());

    h.addTracks({success(120, "A Minor")});
    h.dialog.cancel();
    // Only the first of these three calls may count.
    h.flow->doExport(true);
    h.flow->doExport(true);
    h.flow->doExport(false);
    EXPECT_FALSE(h.flow->singleExportEnabled());
    // Waiting for the start makes sure that the export is really under way before it is let go.
    ASSERT_TRUE(waitUntil([&] { return gate.runs.load() == 1; }));
    gate.release();
    ASSERT_TRUE(h.finished("Export abgebrochen."));
    // Still one run after the end: the extra calls were dropped, not queued for later.
    EXPECT_EQ(gate.runs.load(), 1);
    // The archive is announced once it is built and before the dialog is answered, so its notice
    // also appears when the user cancels.
    EXPECT_EQ(h.notices, QStringList({kPreparing, "1 Tracks als ZIP exportiert.", "Export abgebrochen."}));
    EXPECT_TRUE(h.flow->singleExportEnabled());
}

// A drag's file counts as the one export: while it is written nothing else exports, and a
// drag cannot start while an export runs.
TEST(ExportFlow, ADragExportIsTheOneExportUntilItEnds) {
    Gate gate;
    Harness h(gate.options());
    h.addTracks({success(120, "A Minor")});
    const Track& track = *h.fixture.session->current();
    // The flow only hands out the request and marks itself busy. Writing the file is up to the
    // caller, who must call endDragExport afterwards, or every later export stays blocked.
    std::optional<ExportRequest> dragged = h.flow->beginDragExport(track);
    ASSERT_TRUE(dragged);
    EXPECT_EQ(dragged->items.size(), 1u);
    EXPECT_TRUE(h.flow->busy());
    EXPECT_FALSE(h.flow->singleExportEnabled());
    EXPECT_FALSE(h.flow->sessionExportEnabled());
    EXPECT_FALSE(h.flow->beginDragExport(track));
    h.flow->doExport(false);
    h.flow->doExport(true);
    // Neither the drag nor the two refused calls reached the export job.
    EXPECT_EQ(gate.runs.load(), 0);
    h.flow->endDragExport();
    EXPECT_FALSE(h.flow->busy());
    EXPECT_TRUE(h.flow->singleExportEnabled());

    // Now the other way round: a normal export is running and the drag is refused.
    h.dialog.cancel();
    h.flow->doExport(false);
    EXPECT_FALSE(h.flow->beginDragExport(track));
    h.flow->endDragExport();  // no drag of its own: the running export stays busy
    EXPECT_TRUE(h.flow->busy());
    gate.release();
    ASSERT_TRUE(h.finished("Export abgebrochen."));
    EXPECT_TRUE(h.flow->beginDragExport(track));
}

TEST(ExportFlow, ChangesToTheSessionDuringAnExportDoNotReachIt) {
    Gate gate;
    Harness h(gate.options());
    h.addTracks({success(120, "A Minor")});
    // A copy, since the track itself is removed below. It keeps the start point and the audio
    // needed to work out the expected file.
    const Track before = h.fixture.at(0);
    const QString dir = scratch("flow-changes");
    h.dialog.choose(dir + "/a.wav");

    h.flow->doExport(false);
    // The changes must come while the export is running; made earlier, they would be part of it.
    ASSERT_TRUE(waitUntil([&] { return gate.runs.load() == 1; }));
    h.fixture.session->setStart(1000);      // Sample 0 moves
    h.fixture.session->removeSelected();    // and then the track goes altogether
    ASSERT_TRUE(h.fixture.session->tracks().empty());
    gate.release();
    ASSERT_TRUE(h.finished("WAV exportiert: " + exportName(before.file.name, "A Minor", 120)));

    // The expected file is built directly from the old values and compared byte by byte. This
    // holds only while the fields left out keep defaults that match the settings of a new flow,
    // and while neither the entry name nor the time given changes the bytes of a single WAV.
    ExportRequest original;
    original.items = {ExportItem{"a.wav", before.file.name, 120, "A Minor", before.buffer->sampleRate, before.start,
                                 before.buffer}};
    EXPECT_EQ(readFile(dir + "/a.wav"), runExport(original, QDateTime()).value());
}

TEST(ExportFlow, AFailedExportShowsItsMessageAndSavesNothing) {
    // The job's work is replaced by one that always returns an error, so no real file is needed
    // for the failure.
    ExportJobOptions failing;
    failing.body = [](const ExportRequest&, const QDateTime&) -> ExportReply {
        return Error{QString::fromUtf8("Ungültiger Schnittpunkt.")};
    };
    Harness h(failing);
    h.addTracks({success(120, "A Minor")});
    h.flow->doExport(true);
    ASSERT_TRUE(h.finished(QString::fromUtf8("Export fehlgeschlagen: Ungültiger Schnittpunkt.")));
    // Just the preparation and the failure: nothing announces a finished archive, and the dialog
    // never opens because there is nothing to save.
    EXPECT_EQ(h.notices.size(), 2);
    EXPECT_TRUE(h.dialog.shown.empty());
    EXPECT_TRUE(h.flow->sessionExportEnabled());
}

TEST(ExportFlow, AFailingWriteEndsInTheFailureNoticeNotInSuccess) {
    Harness h;
    h.addTracks({success(120, "A Minor")});
    // The parent folder does not exist, so the export itself succeeds and only the writing fails.
    // The reason comes from the system and is shown untranslated.
    h.dialog.choose(scratch("flow-write-fails") + "/missing-folder/KVN-Session.zip");
    h.flow->doExport(true);
    ASSERT_TRUE(h.finished("Export fehlgeschlagen: No such file or directory"));
    EXPECT_FALSE(h.notices.contains("ZIP exportiert."));
}

TEST(ExportFlow, TheStoredProfileSurvivesARestartAndAnUnknownOneFallsBack) {
    QTemporaryDir home;
    const QString ini = home.filePath("preferences.ini");
    {
        // Each block stands for one run of the program: a new store on the same file, declared
        // before the harness so that it outlives the flow using it.
        SettingsPreferences store(ini);
        Harness h({}, &store);
        EXPECT_EQ(h.flow->profile(), "universal");
        h.flow->selectProfile("ableton");
        h.flow->selectProfile("no-such-daw");  // not one of the nine: ignored
        EXPECT_EQ(h.flow->profile(), "ableton");
    }
    {
        SettingsPreferences store(ini);
        Gate gate;
        Harness h(gate.options(), &store);
        EXPECT_EQ(h.flow->profile(), "ableton");
        // The selection and the headroom travel with the request.
        h.flow->setHeadroom(-8);
        h.addTracks({success(120, "A Minor")});
        h.dialog.cancel();
        h.flow->doExport(true);
        ASSERT_TRUE(waitUntil([&] { return gate.runs.load() == 1; }));
        gate.release();
        ASSERT_TRUE(h.finished("Export abgebrochen."));
        // The gate keeps the request it was given. It is read only after the export has ended,
        // when the job no longer writes to it.
        EXPECT_EQ(gate.seen.profile, "ableton");
        EXPECT_EQ(gate.seen.headroomDb, -8);
        EXPECT_TRUE(gate.seen.zip);
    }
    {
        SettingsPreferences store(ini);
        // Written straight into the store, past selectProfile, which would have ignored it. The
        // flow has to cope with such a value when it starts.
        store.write(kExportProfileKey, "cakewalk");
        Harness h({}, &store);
        EXPECT_EQ(h.flow->profile(), "universal");
    }
    SettingsPreferences store(ini);
    EXPECT_EQ(store.read(kExportProfileKey), QString("universal"));  // written back at start
}

TEST(ExportSettings, ProfilesAndHeadroomTexts) {
    QStringList ids;
    for (const ExportProfile& profile : exportProfiles()) ids << profile.id;
    // The order counts as well, not only the set of ids.
    EXPECT_EQ(ids, QStringList({"universal", "studio-one", "cubase", "fl-studio", "pro-tools", "bitwig", "reaper",
                                "ableton", "logic"}));
    EXPECT_EQ(exportProfile("ableton").description,
              QString::fromUtf8("BPM/Key im Dateinamen · Live ignoriert ACID-Tags"));
    // An unknown id yields the universal profile instead of an error, so callers need no check of
    // their own.
    EXPECT_EQ(exportProfile("unknown").label, "Universal / Best Compatibility");

    const struct {
        double value;
        double setting;
        const char* status;
    } cases[] = {{0, 0, "Unverändert"},
                 {-6, -6, "Peak max. \u22126 dBFS · nur Absenkung"},
                 {-8, -8, "Peak max. \u22128 dBFS · nur Absenkung"},
                 {-7, 0, "Unverändert"},
                 {6, 0, "Unverändert"}};
    for (const auto& c : cases) {
        EXPECT_EQ(headroomSetting(c.value), c.setting) << c.value;
        EXPECT_EQ(headroomStatus(c.value), QString::fromUtf8(c.status)) << c.value;
    }
}

}  // namespace
}  // namespace korvani
