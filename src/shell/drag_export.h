// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "core/base/result.h"
#include "jobs/export/export_request.h"

#include <QDateTime>
#include <QString>

namespace korvani {

// Exports dragged out of the window into another program: the WAV the export button would
// write, kept in a per-user cache folder. Programs that take a dropped file often use it
// where it lies, so the files stay; the folder is pruned of files older than 30 days at
// start.
QString dragExportFolder();

// Removes the files in `folder` last written before `now` less 30 days; the count removed.
int pruneDragExports(const QString& folder, const QDateTime& now);

// Encodes `request` (one track) as the export job does and writes the WAV under its export
// name in `folder`, replacing an earlier file of that name whole; the file's path.
Result<QString> writeDragExport(const QString& folder, const ExportRequest& request);

}  // namespace korvani
