// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "shell/update_dialog.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <mutex>
#include <vector>

namespace korvani::testing {

// The application object the test's Qt objects need (the update tests link no event-loop
// support of the session's tests).
void ensureCoreApplication();

// Runs a command-line tool; false (with a test failure naming its output) when it fails.
bool runTool(const QString& program, const QStringList& arguments, const QString& workingFolder);

// A password-less minisign key pair made with the minisign CLI in `folder`.
struct SigningKey {
    QString publicKey;  // base64 of the whole .pub file, as the updater takes it
    QString secretKeyFile;
};
SigningKey makeSigningKey(const QString& folder, const QString& name);

// Signs `file` with a trusted comment; returns the base64 of the .minisig file.
QString signFile(const SigningKey& key, const QString& file, const QString& trustedComment);

// The trusted comment the release process writes for `version`.
QString trustedCommentFor(const QString& version);

// A .tar.gz holding an executable `korvani` that names `version`, written to `file`.
QByteArray makeUpdateArchive(const QString& file, const QString& version);

// <prefix>/lib/korvani/<version>/korvani with `current` pointing at it and
// <prefix>/bin/korvani linking there; returns the program's path.
QString makeInstallTree(const QString& prefix, const QString& version);

// Every file, folder and link under `root` by relative path: file contents, "dir", or
// "-> target" for links, so two snapshots are equal exactly when nothing changed.
QMap<QString, QByteArray> snapshotTree(const QString& root);

// Answers the update question from a setting and records what it was shown; with
// `waitForStop` it keeps the question open until the stop request comes.
class FakeUpdateDialog : public UpdateDialog {
public:
    bool askToInstall(const UpdateDialogTexts& texts, std::stop_token stop) override;

    bool accept = false;
    bool waitForStop = false;

    std::vector<UpdateDialogTexts> shown() const;

private:
    mutable std::mutex mutex_;
    std::vector<UpdateDialogTexts> shown_;
};

}  // namespace korvani::testing
