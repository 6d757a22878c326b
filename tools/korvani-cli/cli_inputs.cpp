// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "cli_inputs.h"

#include "core/audio/audio_extension.h"
#include "session/source_file.h"

#include <QByteArray>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include <dirent.h>
#include <sys/stat.h>

namespace korvani::cli {
namespace {

bool isFolder(const QByteArray& native, struct stat* info) { return ::stat(native.constData(), info) == 0 && S_ISDIR(info->st_mode); }

// Lists with the system's own calls: Qt's listing leaves out names that are not UTF-8, and
// the import reads such paths as the platform gives them.
struct Walk {
    bool recursive = false;
    QSet<std::pair<dev_t, ino_t>> visited;  // a folder reached again through a link
    QStringList found;
    QStringList problems;

    void folder(const QString& path, const struct stat& info) {
        if (visited.contains({info.st_dev, info.st_ino})) return;
        visited.insert({info.st_dev, info.st_ino});
        const QByteArray native = nativePath(path);
        DIR* dir = ::opendir(native.constData());
        if (dir == nullptr) {
            problems << QStringLiteral("cannot read the folder %1: %2").arg(shownPath(path), QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        const QString prefix = path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
        QList<std::pair<QString, struct stat>> folders;
        while (const dirent* entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            if (name.startsWith('.')) continue;  // ".", ".." and hidden files
            const QString child = prefix + pathFromNative(name);
            struct stat childInfo = {};
            if (isFolder(native + '/' + name, &childInfo)) {
                if (recursive) folders.append({child, childInfo});
            } else if (hasAudioExtension(pathFromNative(name))) {
                found << child;
            }
        }
        ::closedir(dir);
        for (const auto& [child, childInfo] : folders) folder(child, childInfo);
    }
};

}  // namespace

Inputs expandInputs(const QStringList& paths, bool recursive) {
    Inputs inputs;
    for (const QString& path : paths) {
        struct stat info = {};
        if (!isFolder(nativePath(path), &info)) {
            inputs.files << path;
            continue;
        }
        Walk walk;
        walk.recursive = recursive;
        walk.folder(path, info);
        // By the bytes of the path, as the platform names the files.
        std::sort(walk.found.begin(), walk.found.end(),
                  [](const QString& a, const QString& b) { return nativePath(a) < nativePath(b); });
        inputs.files << walk.found;
        inputs.problems << walk.problems;
    }
    return inputs;
}

}  // namespace korvani::cli
