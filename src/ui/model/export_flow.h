// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "session/preferences.h"
#include "ui/model/save_flow.h"
#include "session/session.h"
#include "jobs/export/export_job.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace korvani {

inline const QString kSessionArchiveName = QStringLiteral("KVN-Session.zip");

// One track's data as an export takes it (it shares the decoded samples read-only).
ExportItem exportItem(const Track& track);

// The export as the interface runs it: collects the exportable tracks, sends one request to
// the export job with the selected profile and headroom, hands the finished bytes to the
// save flow and reports the outcome. One export at a time; while it runs, both export
// buttons are disabled and further requests are ignored.
class ExportFlow : public QObject {
    Q_OBJECT
public:
    // Reads the selected profile from `preferences` (universal when nothing valid is stored)
    // and writes it back once.
    ExportFlow(Session& session, SaveFlow& save, PreferencesStore& preferences, ExportJobOptions jobOptions = {},
               QObject* parent = nullptr);
    ~ExportFlow() override;

    // `all`: every exportable track as the session archive; otherwise the selected track.
    void doExport(bool all);

    bool busy() const { return busy_; }
    bool singleExportEnabled() const;
    bool sessionExportEnabled() const;

    const QString& profile() const { return profile_; }
    // Selects one of the nine profiles (no export starts) and stores it; a failing store is
    // ignored. An unknown id changes nothing.
    void selectProfile(const QString& id);

    // The request the single export would send for `track` now (profile, headroom, name);
    // none while an export runs or when the track cannot be exported.
    std::optional<ExportRequest> singleRequest(const Track& track) const;

    // A drag out of the window is an export too: from its start until its file is written it
    // is the one export that runs. Gives the request and turns busy on; none, and nothing
    // changed, when singleRequest gives none. endDragExport turns busy off again.
    std::optional<ExportRequest> beginDragExport(const Track& track);
    void endDragExport();

    double headroom() const { return headroom_; }
    void setHeadroom(double value);  // 0, -6 or -8; anything else gives 0

signals:
    void notice(const ShownText& text);
    void exportButtonsChanged();  // busy or enabled state changed: refresh both buttons
    void profileChanged();
    void headroomChanged();

private:
    void finishExport(bool all, const QString& defaultName, qsizetype count, ExportReply reply);
    void setBusy(bool busy);

    Session& session_;
    SaveFlow& save_;
    PreferencesStore& preferences_;
    ExportJobOptions jobOptions_;
    std::unique_ptr<ExportJob> job_;
    QString profile_;
    double headroom_ = 0.0;
    bool busy_ = false;
    bool dragging_ = false;
};

}  // namespace korvani
