// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "shell/drag_export.h"

#include "jobs/export/export_body.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace korvani {

namespace {

// Writes a single exported track into a cache folder and clears out files there once they pass
// this age. The age counts from the last write, so exporting under the same name again starts it
// anew.
constexpr int kKeepDays = 30;

}  // namespace

QString dragExportFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/dragged-exports");
}

int pruneDragExports(const QString& folder, const QDateTime& now) {
    const QDateTime limit = now.addDays(-kKeepDays);
    int removed = 0;
    // Without the Subdirectories flag only the folder itself is searched, and symbolic links are
    // passed over.
    QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    while (files.hasNext()) {
        const QFileInfo file(files.next());
        // A file exactly 30 days old stays, and one that cannot be removed is not counted.
        if (file.lastModified() < limit && QFile::remove(file.filePath())) ++removed;
    }
    return removed;
}

Result<QString> writeDragExport(const QString& folder, const ExportRequest& request) {
    if (request.zip || request.items.size() != 1) return Error{QStringLiteral("one track at a time")};
    // Encoding comes before the folder is made, so a failed export leaves nothing on disk.
    ExportReply bytes = runExport(request, QDateTime::currentDateTime());
    if (!bytes) return bytes.error();
    if (!QDir().mkpath(folder)) return Error{QStringLiteral("cannot create %1").arg(folder)};
    // The name comes from the export name, which has no path separators; the file is
    // still kept inside the folder whatever it holds.
    const QString name = QFileInfo(request.items.front().name).fileName();
    if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral(".."))
        return Error{QStringLiteral("no file name")};
    const QString path = QDir(folder).filePath(name);
    QSaveFile file(path);
    // Until commit() the data sits in a temporary file, so a short write leaves an earlier export
    // intact.
    if (!file.open(QIODevice::WriteOnly) || file.write(*bytes) != bytes->size() || !file.commit())
        return Error{file.errorString(), FailureKind::Verbatim};
    return path;
}

}  // namespace korvani
