// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "jobs/runtime/job.h"
#include "session/analysis_stage.h"
#include "session/import_steps.h"
#include "core/audio/loop_placement.h"
#include "session/track.h"

#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace korvani {

class ReplyLink;

// The tracks the user works on, the selection and the session-wide flags, owned by the
// interface thread. Also runs the import queue: one sequential runner on this thread's
// event loop that decodes on a worker thread and applies every outcome here, so no field
// needs a lock. Changes are announced by the signals; every operation re-reads the
// selected track when it runs.
class Session : public QObject {
    Q_OBJECT

public:
    explicit Session(std::unique_ptr<AnalysisStage> stage, QObject* parent = nullptr);
    ~Session() override;

    const std::vector<Track>& tracks() const { return tracks_; }
    const Track* track(const QString& id) const;
    const QString& selectedId() const { return selected_; }
    const Track* current() const { return track(selected_); }  // null when none is selected
    bool processing() const { return processing_; }
    bool exporting() const { return exporting_; }
    const QString& playing() const { return playing_; }
    bool metronomeOn() const { return metronome_; }
    // What the decoded audio of all tracks costs against the session limit.
    std::uint64_t decodedBytes() const;

    // Accepts files in order (extension, size and track-count rules), appends a queued
    // track for each accepted one and starts the queue.
    void addFiles(const QList<SourceFile>& files);
    void processQueue();

    void select(const QString& id);
    void removeSelected();
    void removeFailed(const QString& id);
    void reanalyze();

    // Stores a threshold for the selected track without detecting again.
    void setThreshold(double db);
    // Stores the threshold and detects Sample 0 again with it (the apply button).
    void applyThreshold(double db);
    // Sets Sample 0 of the selected track: rounded half up, NaN as 0, clamped to the audio.
    void setStart(double value);

    // The user's own tempo and key for the selected track; each marks the value as set by
    // hand until the next successful analysis replaces it. A typed tempo is stored as typed
    // (0 for none); a tempo factor (bpm × numerator ÷ denominator: ½, ×2, ×3/2, ...) rounds
    // to two decimals and stays within 20 to 400, and does nothing to a tempo of 0.
    // `typeBpm` stores one keystroke's value; `finishBpm` takes the value as the user's last
    // word: a loop on that track is fitted again (switched off with its notice when it no
    // longer fits) and tempoFinished is announced. `enterBpm` does both at once.
    void typeBpm(double bpm);
    void finishBpm(const QString& id);
    void enterBpm(double bpm);
    void multiplyBpm(double numerator, double denominator = 1);
    void chooseKey(const QString& key);
    // The selected track's waveform zoom, 0 to 100 (anything else clamped, NaN as 0). Only the
    // editor draws it, so nothing is announced.
    void setWaveZoom(double zoom);

    // Switches a track's loop on with these bounds, or off with the bounds reset to 0 (the
    // loop previews set and clear loops; play clears them all first).
    void setLoop(const QString& id, std::optional<LoopRange> loop);
    // Switches every loop off, bounds kept, then this track's on with `loop`.
    void setOnlyLoop(const QString& id, LoopRange loop);
    void clearLoops();

    // Ends playback of whatever track plays (an export and every track change do this first).
    void stopPlayback();

    void setExporting(bool exporting);
    void setPlaying(const QString& id);
    void setMetronomeOn(bool on);

signals:
    void listChanged();
    void trackChanged(const QString& id);
    // A typed tempo the user has finished (Enter, focus out, a pause), or a halved or
    // doubled one.
    void tempoFinished(const QString& id);
    void selectionChanged();
    void notice(const QString& text);
    // A notice about one file, "<file name>: <reason>": the name is the user's, the reason
    // one of our German texts; whoever shows it keeps the two apart.
    void fileNotice(const QString& fileName, const QString& reason);
    void playbackStopped();
    void queueIdle();

private:
    Track* find(const QString& id);
    void serveNext();
    void scheduleServeNext();
    void startImport(const Track& track);
    void finishImport(const QString& id, Result<ImportedAudio> imported);
    void handOff(Track& track);
    void finishAnalysis(const QString& id, std::uint64_t ticket, AnalysisOutcome outcome);
    void fail(Track& track, const QString& text);
    // Fits a switched-on loop to the track's grid again where it is; false when no loop fits
    // (the bounds are then left as they were). True for a track without a loop.
    static bool refitLoop(Track& track);
    void selectFirstWithAudio();

    std::unique_ptr<AnalysisStage> stage_;
    std::vector<Track> tracks_;
    QString selected_;
    QString playing_;
    bool processing_ = false;
    bool exporting_ = false;
    bool metronome_ = false;
    std::uint64_t analysisTicket_ = 0;

    std::shared_ptr<ReplyLink> link_;
    JobHandle importJob_;  // reads and decodes the track being imported
};

}  // namespace korvani
