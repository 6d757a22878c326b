// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "cli_inputs.h"

#include "core/audio/audio_extension.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace korvani::cli {
namespace {

struct Walk {
    bool recursive = false;
    QSet<QString> visited;  // canonical folders
    QStringList found;
    QStringList problems;

    void folder(const QString& path) {
        const QFileInfo info(path);
        if (visited.contains(info.canonicalFilePath())) return;
        visited.insert(info.canonicalFilePath());
        const QDir dir(path);
        if (!info.isReadable() || !info.isExecutable() || !dir.exists()) {
            problems << QStringLiteral("cannot read the folder %1").arg(path);
            return;
        }
        const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
        for (const QFileInfo& entry : entries) {
            const QString child = dir.filePath(entry.fileName());
            if (entry.isDir()) {
                if (recursive) folder(child);
            } else if (hasAudioExtension(entry.fileName())) {
                found << child;
            }
        }
    }
};

}  // namespace

Inputs expandInputs(const QStringList& paths, bool recursive) {
    Inputs inputs;
    for (const QString& path : paths) {
        if (!QFileInfo(path).isDir()) {
            inputs.files << path;
            continue;
        }
        Walk walk;
        walk.recursive = recursive;
        walk.folder(path);
        std::sort(walk.found.begin(), walk.found.end());
        inputs.files << walk.found;
        inputs.problems << walk.problems;
    }
    return inputs;
}

}  // namespace korvani::cli
