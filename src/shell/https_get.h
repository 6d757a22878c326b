// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "core/base/result.h"

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QUrl>

#include <chrono>
#include <stop_token>

namespace korvani {

struct HttpsGet {
    QUrl url;
    QByteArray accept;                            // the Accept header
    qint64 maxBytes = 1024 * 1024;                // a longer answer fails
    std::chrono::milliseconds transferTimeout{30000};  // without progress for this long, it fails
    QList<QSslCertificate> extraTrustedCertificates;  // trusted besides the system's CAs
};

struct HttpsAnswer {
    int status = 0;
    QByteArray body;
};

// One GET over https, blocking the calling thread (a job thread: it runs its own event loop
// and network manager there). Plain http is refused, redirects may only stay on https. Any
// HTTP status is an answer; failing to get one (connection, TLS, timeout, size cap, stop)
// is an English error. A stop request from any thread aborts the transfer at once.
Result<HttpsAnswer> httpsGet(const HttpsGet& get, std::stop_token stop);

}  // namespace korvani
