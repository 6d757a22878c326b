// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "ui/model/export_flow.h"

#include "core/audio/export_name.h"
#include "core/audio/export_profiles.h"
#include "ui/model/model_texts.h"

namespace korvani {
namespace {

// Runs exports one at a time. doExport collects the exportable tracks, copies what the job needs
// into an ExportRequest and starts an ExportJob, whose reply comes back through finishExport to
// the save flow. A drag takes the same busy state but only hands the request to its caller, who
// has to call endDragExport afterwards. Both paths change busy_ through setBusy, which keeps the
// session's exporting flag in step with it.
std::vector<const Track*> exportableTracks(const Session& session, bool all) {
    std::vector<const Track*> tracks;
    if (all) {
        for (const Track& track : session.tracks())
            if (canExport(track)) tracks.push_back(&track);
    } else if (const Track* selected = session.current(); selected != nullptr && canExport(*selected)) {
        tracks.push_back(selected);
    }
    return tracks;
}

}  // namespace

ExportItem exportItem(const Track& track) {
    return ExportItem{exportName(track.file.name, track.key, track.bpm),
                      track.file.name,
                      track.bpm,
                      track.key,
                      track.buffer->sampleRate,
                      track.start,
                      track.buffer};
}

std::optional<ExportRequest> ExportFlow::singleRequest(const Track& track) const {
    if (busy_ || !canExport(track)) return std::nullopt;
    ExportRequest request;
    request.profile = profile_;
    request.headroomDb = headroom_;
    request.items.push_back(exportItem(track));
    return request;
}

std::optional<ExportRequest> ExportFlow::beginDragExport(const Track& track) {
    // The request is checked before any state changes, so a refused drag leaves a running export's
    // busy state alone.
    std::optional<ExportRequest> request = singleRequest(track);
    if (!request) return std::nullopt;
    dragging_ = true;
    setBusy(true);
    return request;
}

void ExportFlow::endDragExport() {
    // Without this check, a call with no drag under way would clear the busy state of an export
    // started by doExport.
    if (!dragging_) return;
    dragging_ = false;
    setBusy(false);
}

ExportFlow::ExportFlow(Session& session, SaveFlow& save, PreferencesStore& preferences, ExportJobOptions jobOptions,
                       QObject* parent)
    : QObject(parent), session_(session), save_(save), preferences_(preferences), jobOptions_(std::move(jobOptions)) {
    const std::optional<QString> stored = preferences_.read(kExportProfileKey);
    profile_ = stored && isExportProfile(*stored) ? *stored : kDefaultExportProfile;
    preferences_.write(kExportProfileKey, profile_);
}

ExportFlow::~ExportFlow() = default;

bool ExportFlow::singleExportEnabled() const { return !busy_ && !exportableTracks(session_, false).empty(); }

bool ExportFlow::sessionExportEnabled() const { return !busy_ && !exportableTracks(session_, true).empty(); }

void ExportFlow::selectProfile(const QString& id) {
    if (!isExportProfile(id)) return;
    profile_ = id;
    preferences_.write(kExportProfileKey, profile_);
    emit profileChanged();
}

void ExportFlow::setHeadroom(double value) {
    headroom_ = headroomSetting(value);
    emit headroomChanged();
}

void ExportFlow::doExport(bool all) {
    const std::vector<const Track*> tracks = exportableTracks(session_, all);
    // Returning while busy also keeps job_ from being replaced under a running job. The empty
    // check is what makes items.front() below valid.
    if (tracks.empty() || busy_) return;

    setBusy(true);
    emit notice(shown(texts::preparingWavExport()));

    ExportRequest request;
    request.zip = all;
    request.profile = profile_;
    request.headroomDb = headroom_;
    for (const Track* track : tracks) request.items.push_back(exportItem(*track));
    // The name and count are read here because the request is moved into the job below; the
    // callback carries its own copies.
    const QString defaultName = all ? kSessionArchiveName : request.items.front().name;
    const qsizetype count = static_cast<qsizetype>(request.items.size());

    session_.stopPlayback();

    job_ = std::make_unique<ExportJob>(
        [this, all, defaultName, count](ExportReply reply) { finishExport(all, defaultName, count, std::move(reply)); },
        jobOptions_);
    job_->start(std::move(request));
}

void ExportFlow::finishExport(bool all, const QString& defaultName, qsizetype count, ExportReply reply) {
    // The job calls this from its own reply; it goes once the reply is handled.
    job_.release()->deleteLater();
    if (reply) {
        save_.saveDownload(defaultName, std::move(reply).value());
        emit notice(shown(all ? texts::tracksExportedAsZip(count) : texts::wavExported()));
    } else {
        emit notice(shownWith(texts::exportFailed, shownFailure(reply.error())));
    }
    // Busy falls only after the reply has been passed on, so a doExport triggered from within
    // saveDownload or a notice slot still returns early.
    setBusy(false);
}

void ExportFlow::setBusy(bool busy) {
    // The flag and the session change before the signal, so a slot that asks singleExportEnabled()
    // gets the new state.
    busy_ = busy;
    session_.setExporting(busy);
    emit exportButtonsChanged();
}

}  // namespace korvani
