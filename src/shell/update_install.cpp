// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "shell/update_install.h"

#include "shell/semantic_version.h"
#include "shell/update_archive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace korvani {
namespace {

const QString kCurrentLink = QStringLiteral("current");
const QString kProgramName = QStringLiteral("korvani");
// Names of what an install leaves behind while it runs; all start with a dot so that no
// version folder can be taken for one.
const QString kPartialPrefix = QStringLiteral(".partial-");
const QString kLinkPrefix = QStringLiteral(".current-");
const QString kAsidePrefix = QStringLiteral(".old-");
const QString kProbePrefix = QStringLiteral(".probe-");

QByteArray encoded(const QString& path) {
    return QFile::encodeName(path);
}

QString lastSystemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// The text of a symbolic link as stored, not resolved; none when `path` is no link.
std::optional<QString> readLink(const QString& path) {
    QByteArray buffer(4096, Qt::Uninitialized);
    const ssize_t size = ::readlink(encoded(path).constData(), buffer.data(), size_t(buffer.size()));
    if (size < 0 || size >= buffer.size())
        return std::nullopt;
    buffer.truncate(size);
    return QFile::decodeName(buffer);
}

QString prefixOf(const InstallTree& tree) {
    return QDir::cleanPath(tree.root + QStringLiteral("/../.."));
}

QString randomSuffix() {
    return QString::number(QRandomGenerator::system()->generate64(), 36);
}

// A probe file created and removed again: permissions alone do not tell (read-only mounts,
// root, ACLs).
bool canWrite(const QString& folder) {
    QByteArray probe = encoded(folder + u'/' + kProbePrefix) + "XXXXXX";
    const int fd = ::mkstemp(probe.data());
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(probe.constData());
    return true;
}

bool syncFolder(const QString& folder) {
    const int fd = ::open(encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// Removes a folder, file or link; a link is removed, never followed.
bool removePath(const QString& path) {
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        return QDir(path).removeRecursively();
    return ::unlink(encoded(path).constData()) == 0 || errno == ENOENT;
}

bool isValidVersionName(const QString& version) {
    return parseSemanticVersion(version).has_value();
}

bool isLeftover(const QString& name) {
    return name.startsWith(kPartialPrefix) || name.startsWith(kLinkPrefix) || name.startsWith(kAsidePrefix)
           || name.startsWith(kProbePrefix);
}

// Points `current` at `version`: the new link is made under a temporary name and renamed over
// the old one, so `current` always exists.
Status switchCurrent(const QString& root, const QString& version) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        const QString temporary = root + u'/' + kLinkPrefix + randomSuffix();
        if (::symlink(encoded(version).constData(), encoded(temporary).constData()) != 0) {
            if (errno == EEXIST)
                continue;
            return Status::failure(QStringLiteral("cannot create a link in %1: %2").arg(root, lastSystemError()));
        }
        if (::rename(encoded(temporary).constData(), encoded(root + u'/' + kCurrentLink).constData()) != 0) {
            const QString reason = lastSystemError();
            ::unlink(encoded(temporary).constData());
            return Status::failure(QStringLiteral("cannot switch %1/current: %2").arg(root, reason));
        }
        return succeeded();
    }
    return Status::failure(QStringLiteral("cannot create a link in %1").arg(root));
}

}  // namespace

Result<InstallTree> locateInstallTree(const QString& programFilePath) {
    using R = Result<InstallTree>;
    const QFileInfo program(programFilePath);
    const QDir versionFolder = program.absoluteDir();
    QDir root = versionFolder;
    const bool hasRoot = root.cdUp();
    QDir lib = root;
    const bool hasLib = lib.cdUp();
    const QString notInstalled =
        QStringLiteral("%1 does not run from an installed tree (<prefix>/lib/korvani/<version>/korvani)")
            .arg(programFilePath);
    if (program.fileName() != kProgramName || !hasRoot || !hasLib || root.dirName() != kProgramName
        || lib.dirName() != QStringLiteral("lib"))
        return R::failure(notInstalled);

    const QString rootPath = root.absolutePath();
    const auto current = readLink(rootPath + u'/' + kCurrentLink);
    if (!current)
        return R::failure(QStringLiteral("%1 has no link %2/current").arg(notInstalled, rootPath));
    if (*current != versionFolder.dirName())
        return R::failure(QStringLiteral("%1 is not the current version (%2/current points to %3)")
                              .arg(programFilePath, rootPath, *current));
    return InstallTree{rootPath, *current};
}

Result<QString> installUpdate(const InstallTree& tree, const QByteArray& archive, const QString& version) {
    using R = Result<QString>;
    if (!isValidVersionName(version))
        return R::failure(QStringLiteral("%1 is not a version number").arg(version));
    // Another copy may have switched `current` since the tree was located.
    const auto current = readLink(tree.root + u'/' + kCurrentLink);
    if (version == tree.runningVersion || (current && version == *current))
        return R::failure(QStringLiteral("version %1 is already installed").arg(version));
    if (!canWrite(tree.root))
        return R::failure(QStringLiteral("the installation in %1 cannot be written to").arg(prefixOf(tree)));

    QByteArray partialTemplate = encoded(tree.root + u'/' + kPartialPrefix + version + u'-') + "XXXXXX";
    if (!::mkdtemp(partialTemplate.data()))
        return R::failure(QStringLiteral("the installation in %1 cannot be written to: %2")
                              .arg(prefixOf(tree), lastSystemError()));
    const QString partial = QFile::decodeName(partialTemplate);
    // 0700 from mkdtemp; the program folder is readable by everyone like the rest of the prefix.
    ::chmod(partialTemplate.constData(), 0755);
    const auto abandon = [&](const QString& reason) {
        removePath(partial);
        return R::failure(reason);
    };
    if (Status extracted = extractUpdateArchive(archive, partial); !extracted)
        return abandon(extracted.message());
    if (!syncFolder(partial))
        return abandon(QStringLiteral("cannot write to %1: %2").arg(partial, lastSystemError()));

    // A folder of this version that `current` does not use is what an earlier, unfinished
    // attempt left: it is moved aside and removed once the new one is in place.
    const QString target = tree.root + u'/' + version;
    QString aside;
    if (QFileInfo(target).exists() || QFileInfo(target).isSymLink()) {
        aside = tree.root + u'/' + kAsidePrefix + version + u'-' + randomSuffix();
        if (::rename(encoded(target).constData(), encoded(aside).constData()) != 0)
            return abandon(QStringLiteral("cannot replace %1: %2").arg(target, lastSystemError()));
    }
    const auto restoreAside = [&] {
        if (!aside.isEmpty())
            ::rename(encoded(aside).constData(), encoded(target).constData());
    };
    if (::rename(encoded(partial).constData(), encoded(target).constData()) != 0) {
        const QString reason = lastSystemError();
        restoreAside();
        return abandon(QStringLiteral("cannot move the new version to %1: %2").arg(target, reason));
    }
    if (Status switched = switchCurrent(tree.root, version); !switched) {
        removePath(target);
        restoreAside();
        return R::failure(switched.message());
    }
    syncFolder(tree.root);
    // Left for removeOldVersions should this fail.
    if (!aside.isEmpty())
        removePath(aside);
    return target + u'/' + kProgramName;
}

QStringList removeOldVersions(const InstallTree& tree) {
    QStringList notRemoved;
    const auto current = readLink(tree.root + u'/' + kCurrentLink);
    if (!current) {
        // Without a readable `current` nothing can be told apart safely.
        notRemoved.append(tree.root + u'/' + kCurrentLink);
        return notRemoved;
    }
    const QDir root(tree.root);
    const QFileInfoList entries =
        root.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        if (name == kCurrentLink || name == *current || name == tree.runningVersion)
            continue;
        const bool oldVersion = entry.isDir() && !entry.isSymLink() && isValidVersionName(name);
        if (!oldVersion && !isLeftover(name))
            continue;
        if (!removePath(entry.filePath()))
            notRemoved.append(entry.filePath());
    }
    return notRemoved;
}

}  // namespace korvani
