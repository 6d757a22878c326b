// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "update_fixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <condition_variable>

namespace korvani::testing {
namespace {

// Builds what the update tests work on: minisign keys and signatures, tar archives, an installed
// tree, and snapshots that show whether that tree changed. External programs run through runTool,
// which records a test failure and lets its caller go on, so after a failed tool the helpers
// return empty or partial data. The fake dialog plays the user and records each question under a
// mutex, because the check may ask on another thread than the one reading the record.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

}  // namespace

void ensureCoreApplication() {
    if (QCoreApplication::instance() != nullptr) return;
    // QCoreApplication keeps references to argc and argv, so they are static to live as long as
    // the application object.
    static int argc = 1;
    static char name[] = "korvani_update_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

bool runTool(const QString& program, const QStringList& arguments, const QString& workingFolder) {
    QProcess process;
    process.setWorkingDirectory(workingFolder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    // With no input to read, a tool that prompts gets end of file instead of blocking the test.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    // waitForFinished is also false when the program could not be started. The exit status comes
    // before the exit code, which means nothing after a crash.
    const bool ok = process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit
                    && process.exitCode() == 0;
    if (!ok)
        ADD_FAILURE() << qPrintable(program) << " " << qPrintable(arguments.join(' ')) << " failed: "
                      << qPrintable(QString::fromLocal8Bit(process.readAll()) + process.errorString());
    return ok;
}

SigningKey makeSigningKey(const QString& folder, const QString& name) {
    const QString pub = folder + "/" + name + ".pub";
    const QString sec = folder + "/" + name + ".key";
    // -W makes the key without a password, so signFile can run unattended.
    runTool("minisign", {"-G", "-W", "-f", "-p", pub, "-s", sec}, folder);
    return {QString::fromLatin1(readFile(pub).toBase64()), sec};
}

QString signFile(const SigningKey& key, const QString& file, const QString& trustedComment) {
    const QString signature = file + ".minisig";
    // The same file may be signed repeatedly; without this, a failed signing would return the
    // previous signature.
    QFile::remove(signature);
    runTool("minisign", {"-S", "-s", key.secretKeyFile, "-m", file, "-x", signature, "-t", trustedComment},
            QFileInfo(file).absolutePath());
    return QString::fromLatin1(readFile(signature).toBase64());
}

QString trustedCommentFor(const QString& version) {
    return QStringLiteral("timestamp:1\tfile:x\tversion:%1").arg(version);
}

QByteArray makeUpdateArchive(const QString& file, const QString& version) {
    const QString content = file + ".content";
    QDir(content).removeRecursively();
    QDir().mkpath(content);
    writeFile(content + "/korvani", "#!/bin/sh\necho " + version.toLatin1() + "\n");
    // tar stores the mode, so the execute bits must be set before packing.
    QFile::setPermissions(content + "/korvani", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                    | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
                                                    | QFile::ExeOther);
    runTool("tar", {"czf", file, "-C", content, "korvani"}, content);
    return readFile(file);
}

QString makeInstallTree(const QString& prefix, const QString& version) {
    const QString root = prefix + "/lib/korvani";
    QDir().mkpath(root + "/" + version);
    QDir().mkpath(prefix + "/bin");
    const QString program = root + "/" + version + "/korvani";
    writeFile(program, "#!/bin/sh\necho " + version.toLatin1() + "\n");
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Both links are relative: bin/korvani leads to ../lib/korvani/current/korvani, and current to
    // 1.1.0 beside it.
    QFile::link(version, root + "/current");
    QFile::link("../lib/korvani/current/korvani", prefix + "/bin/korvani");
    return program;
}

QMap<QString, QByteArray> snapshotTree(const QString& root) {
    QMap<QString, QByteArray> entries;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    const QDir base(root);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        const QString name = base.relativeFilePath(info.filePath());
        // Links are tested first because isDir() follows them: `current` would be recorded as
        // "dir" and a changed target would go unnoticed.
        if (info.isSymLink()) entries[name] = "-> " + QFile::encodeName(info.symLinkTarget());
        else if (info.isDir()) entries[name] = "dir";
        else entries[name] = readFile(info.filePath());
    }
    return entries;
}

bool FakeUpdateDialog::askToInstall(const UpdateDialogTexts& texts, std::stop_token stop) {
    {
        // The lock ends before the wait below, so shown() can see a question that is still open.
        std::lock_guard lock(mutex_);
        shown_.push_back(texts);
    }
    if (waitForStop) {
        std::mutex waiting;
        std::condition_variable_any stopped;
        std::unique_lock lock(waiting);
        // The predicate is never true, so only a stop request ends the wait, even one made
        // beforehand.
        stopped.wait(lock, stop, [] { return false; });
        return false;
    }
    return accept;
}

std::vector<UpdateDialogTexts> FakeUpdateDialog::shown() const {
    std::lock_guard lock(mutex_);
    return shown_;
}

}  // namespace korvani::testing
