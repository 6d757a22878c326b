// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

// Unpacking an update archive (.tar.gz) with its member checks: whatever the archive holds,
// nothing is written outside the folder it is unpacked into.
#include "fuzz_support.h"

#include "shell/update_archive.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace korvani;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QTemporaryDir root;
    fuzz::require(root.isValid(), "a scratch folder");
    const QString folder = root.filePath(QStringLiteral("version"));
    QDir().mkpath(folder);
    const Status unpacked = extractUpdateArchive(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)), folder);
    // Only the target folder may have appeared beside it.
    const QStringList beside = QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    fuzz::require(beside == QStringList{QStringLiteral("version")}, "nothing written beside the folder");
    if (unpacked) {
        const QFileInfo program(QDir(folder).filePath(QStringLiteral("korvani")));
        fuzz::require(program.isFile() && program.isExecutable(), "an unpacked update has its program");
        QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo member(it.next());
            if (!member.isSymLink()) continue;
            const QString target = QFileInfo(member.symLinkTarget()).absoluteFilePath();
            fuzz::require(target.startsWith(QDir(folder).absolutePath() + QLatin1Char('/')) || target == QDir(folder).absolutePath(),
                          "links stay inside the folder");
        }
    }
    return 0;
}
