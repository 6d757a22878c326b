// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

namespace korvani {

// Where the updater looks, what it trusts and what it replaces; tests point it at their own
// server, key and install tree.
struct UpdaterConfig {
    QUrl endpoint;             // the manifest, https only
    QString publicKey;         // base64 of the minisign .pub file that signs the archives
    QString installedVersion;  // the running program's version
    QString target;            // the manifest's platform key, e.g. "linux-x86_64"
    QString programFilePath;   // the running program, inside its install tree
    QList<QSslCertificate> extraTrustedCertificates;  // besides the system's CAs; none in production

    // The build's endpoint and key, this platform and the running program's path (needs the
    // application object). The version is passed in: it lives in the session layer.
    static UpdaterConfig fromBuild(const QString& installedVersion);
};

}  // namespace korvani
