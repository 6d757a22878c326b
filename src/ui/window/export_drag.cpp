// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "ui/window/export_drag.h"

#include <QDrag>
#include <QUrl>
#include <QWidget>

namespace korvani {

namespace {

// Lets a drag begin while its WAV is still being written. dragExport starts the write, gives the
// drag a shared future of the path and returns that same future to the caller; retrieveData waits
// on it when a target asks for the URL.
const QString kUriList = QStringLiteral("text/uri-list");

}  // namespace

ExportDragData::ExportDragData(std::shared_future<Result<QString>> file) : file_(std::move(file)) {}

QStringList ExportDragData::formats() const { return {kUriList}; }

bool ExportDragData::hasFormat(const QString& mimeType) const { return mimeType == kUriList; }

QVariant ExportDragData::retrieveData(const QString& mimeType, QMetaType type) const {
    if (mimeType != kUriList || !file_.valid()) return {};
    // Asked for at the drop: by then the file is usually written; otherwise wait for it.
    const Result<QString>& path = file_.get();
    // A failed export yields no data, so the target receives no URL.
    if (!path) return {};
    const QUrl url = QUrl::fromLocalFile(*path);
    // Raw bytes follow the text/uri-list format, which ends each line with CRLF.
    if (type.id() == QMetaType::QByteArray) return url.toEncoded() + "\r\n";
    return QVariantList{url};
}

std::shared_future<Result<QString>> dragExport(QWidget* source, const DragExportStarter& start, ExportRequest request) {
    // Without a starter the caller still gets a valid future, already holding an error.
    if (!start) {
        std::promise<Result<QString>> none;
        none.set_value(Error{QStringLiteral("no drag export")});
        return none.get_future().share();
    }
    std::shared_future<Result<QString>> file = start(std::move(request));
    auto* drag = new QDrag(source);
    drag->setMimeData(new ExportDragData(file));
    drag->exec(Qt::CopyAction, Qt::CopyAction);
    return file;
}

}  // namespace korvani
