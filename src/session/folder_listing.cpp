// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "session/folder_listing.h"

#include "session/source_file.h"


#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

namespace korvani {
namespace {

FolderEntry::Kind kindOf(const struct stat& info) {
    if (S_ISDIR(info.st_mode)) return FolderEntry::Kind::Folder;
    if (S_ISREG(info.st_mode)) return FolderEntry::Kind::File;
    return FolderEntry::Kind::Other;
}

}  // namespace

Result<QList<FolderEntry>> listFolder(const QString& path) {
    DIR* dir = ::opendir(nativePath(path).constData());
    if (dir == nullptr) return Error{qt_error_string(errno), FailureKind::Verbatim};
    struct Closer {
        DIR* dir;
        ~Closer() { ::closedir(dir); }
    } closer{dir};
    const int fd = ::dirfd(dir);
    QList<FolderEntry> entries;
    while (const dirent* found = ::readdir(dir)) {
        const QByteArray name(found->d_name);
        if (name == "." || name == "..") continue;
        FolderEntry entry;
        entry.name = pathFromNative(name);
        struct stat info {};
        // A link is listed as what it points to, as every chooser does; a broken one as
        // what it is, so that choosing it still gets the read's own message.
        if (::fstatat(fd, found->d_name, &info, 0) == 0 || ::fstatat(fd, found->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0) {
            entry.kind = kindOf(info);
            entry.size = static_cast<qint64>(info.st_size);
            // In UTC: the local time is worked out only for the rows a list shows.
            entry.modified = QDateTime::fromSecsSinceEpoch(info.st_mtim.tv_sec, Qt::UTC);
        } else {
            entry.kind = FolderEntry::Kind::Other;
        }
        entries.append(std::move(entry));
    }
    return entries;
}

std::optional<FolderEntry::Kind> entryKind(const QString& path) {
    const QByteArray native = nativePath(path);
    struct stat info {};
    if (::stat(native.constData(), &info) == 0 || ::lstat(native.constData(), &info) == 0) return kindOf(info);
    return std::nullopt;
}

}  // namespace korvani
