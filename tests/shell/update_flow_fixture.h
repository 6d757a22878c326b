// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "https_test_server.h"
#include "update_fixtures.h"

#include "shell/update_check.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace korvani::testing {

inline const QByteArray kManifestPath = "/latest.json";
inline const QByteArray kJson = "application/json";
inline const QByteArray kOctets = "application/octet-stream";
inline const QString kTarget = QStringLiteral("linux-x86_64");

// A manifest offering `version` for `target` (or, with `topLevel`, for every platform).
inline QByteArray manifestJson(const QString& version, const QUrl& url, const QString& signature,
                               const QString& target, bool topLevel = false) {
    QJsonObject entry{{"url", url.toString()}, {"signature", signature}};
    QJsonObject manifest{{"version", version}, {"notes", "Fixes"}, {"pub_date", "2026-01-01T00:00:00Z"}};
    if (topLevel) {
        manifest["url"] = entry["url"];
        manifest["signature"] = entry["signature"];
    } else {
        manifest["platforms"] = QJsonObject{{target, entry}};
    }
    return QJsonDocument(manifest).toJson();
}

// Polls without an event loop: the server and the check run on threads of their own.
inline bool eventually(const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > 30000) return false;
        QThread::msleep(5);
    }
    return true;
}

// A server on 127.0.0.1, a release key, an installed 1.1.0 and the updater's settings for
// them: what every update flow test starts from.
class UpdateFlow : public ::testing::Test {
protected:
    void SetUp() override {
        ensureCoreApplication();
        ASSERT_TRUE(folder.isValid());
        QString failure;
        server = HttpsTestServer::start(folder.path(), &failure);
        ASSERT_TRUE(server) << qPrintable(failure);
        key = makeSigningKey(folder.path(), "release");
        prefix = folder.path() + "/prefix";
        config.endpoint = server->url(kManifestPath);
        config.publicKey = key.publicKey;
        config.installedVersion = "1.1.0";
        config.target = kTarget;
        config.programFilePath = makeInstallTree(prefix, "1.1.0");
        config.extraTrustedCertificates = {server->certificate()};
    }

    struct Release {
        QByteArray path;  // on the server
        QByteArray archive;
        QString archiveFile;
        QString signature;
    };

    // An archive of `version` on the server, signed by the release key for `version`.
    Release release(const QString& version) {
        Release r;
        r.path = "/korvani-" + version.toLatin1() + ".tar.gz";
        r.archiveFile = folder.path() + "/korvani-" + version + ".tar.gz";
        r.archive = makeUpdateArchive(r.archiveFile, version);
        r.signature = signFile(key, r.archiveFile, trustedCommentFor(version));
        server->serve(r.path, {200, r.archive, kOctets});
        return r;
    }

    void offer(const QByteArray& manifest, int status = 200) { server->serve(kManifestPath, {status, manifest, kJson}); }
    void offer(const QString& version, const Release& r, bool topLevel = false) {
        offer(manifestJson(version, server->url(r.path), r.signature, kTarget, topLevel));
    }

    Result<UpdateOutcome> check(FakeUpdateDialog& dialog, const QString& language = "en") {
        return checkForUpdate(config, language, dialog, std::stop_token());
    }

    QMap<QString, QByteArray> installation() const { return snapshotTree(prefix); }

    QTemporaryDir folder;
    std::unique_ptr<HttpsTestServer> server;
    SigningKey key;
    QString prefix;
    UpdaterConfig config;
};

}  // namespace korvani::testing
