// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "core/base/result.h"
#include "jobs/export/export_request.h"

#include <QMimeData>

#include <functional>
#include <future>

class QWidget;

namespace korvani {

// Starts writing the WAV of a one-track export request where a drag can point to it; the
// file's path, or why it could not be written, once it is done.
using DragExportStarter = std::function<std::shared_future<Result<QString>>(ExportRequest request)>;

// The data of a drag out of the window: one local file URL of the exported WAV. The file is
// written in the background from the moment the drag starts; a drop target that asks for
// the URL gets it once the file is complete, so nothing reads half a file.
class ExportDragData : public QMimeData {
public:
    explicit ExportDragData(std::shared_future<Result<QString>> file);

    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    std::shared_future<Result<QString>> file_;
};

// Drags the export of `request` out of `source`; returns when the drag ends, with the file
// being written (which may still go on).
std::shared_future<Result<QString>> dragExport(QWidget* source, const DragExportStarter& start, ExportRequest request);

}  // namespace korvani
