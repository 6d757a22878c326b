// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "shell/updater_config.h"

#include "shell/update_defaults.h"
#include "shell/update_manifest.h"

#include <QCoreApplication>

namespace korvani {

// Fills in what the build and the running process know about themselves; extraTrustedCertificates
// keeps its empty default. The target comes from updateTarget(), the same form findUpdateEntry()
// compares with the manifest's platform names.
UpdaterConfig UpdaterConfig::fromBuild(const QString& installedVersion) {
    UpdaterConfig config;
    config.endpoint = defaultUpdateEndpoint();
    config.publicKey = defaultUpdatePublicKey();
    config.installedVersion = installedVersion;
    config.target = updateTarget();
    config.programFilePath = QCoreApplication::applicationFilePath();
    return config;
}

}  // namespace korvani
