// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "core/base/result.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace korvani {

// One name in a folder, as the platform lists it: `name` keeps the bytes that are not UTF-8
// as pathFromNative does, so it names the file exactly.
struct FolderEntry {
    enum class Kind { Folder, File, Other };  // Other: a pipe, a device, a socket, a broken link
    QString name;
    Kind kind = Kind::File;
    qint64 size = 0;
    QDateTime modified;
};

// Every entry of the folder at `path` but "." and "..", with what a link points to. Qt's own
// listing leaves out the names that are not UTF-8; this one reads them as bytes. The failure
// carries the system's words.
Result<QList<FolderEntry>> listFolder(const QString& path);

// What is at `path`, following links; nothing when there is nothing.
std::optional<FolderEntry::Kind> entryKind(const QString& path);

}  // namespace korvani
