// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "core/base/result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace korvani {

// The installed program's tree: <prefix>/lib/korvani/<version>/korvani is the program,
// <prefix>/lib/korvani/current is a symbolic link to the running version's folder name, and
// <prefix>/bin/korvani a symbolic link to ../lib/korvani/current/korvani.
struct InstallTree {
    QString root;            // <prefix>/lib/korvani
    QString runningVersion;  // the folder name `current` points at
};

// From the running program's resolved file path (QCoreApplication::applicationFilePath());
// fails with an English text when the program does not run from such a tree (e.g. a build folder).
Result<InstallTree> locateInstallTree(const QString& programFilePath);

// Installs a verified update archive (a .tar.gz of one version tree's contents, `korvani` at its
// top) as version `version` beside the running one and switches `current` to it atomically
// (a new link renamed over the old). Fails, with nothing changed, when the prefix cannot be
// written (the text names the prefix), when a member is absolute, contains "..", is a link
// pointing outside the new folder, or is not a regular file / folder / symbolic link, or when
// the archive holds no executable `korvani`. Returns the new program's path (<root>/<version>/korvani).
Result<QString> installUpdate(const InstallTree& tree, const QByteArray& archive, const QString& version);

// At start: removes version folders other than the one `current` points at, and leftovers of
// interrupted installs. Never fails loudly (returns what it could not remove, for the log).
QStringList removeOldVersions(const InstallTree& tree);

}  // namespace korvani
