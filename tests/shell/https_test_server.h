// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QThread>
#include <QUrl>

#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class QSslServer;
class QSslSocket;

namespace korvani::testing {

struct TestRoute {
    TestRoute() = default;
    TestRoute(int status_, QByteArray body_, QByteArray accept_, int delayMs_ = 0,
              std::vector<std::pair<QByteArray, QByteArray>> headers_ = {})
        : status(status_), body(std::move(body_)), accept(std::move(accept_)), delayMs(delayMs_),
          headers(std::move(headers_)) {}

    int status = 200;
    QByteArray body;
    QByteArray accept;  // the Accept header the route wants; any other gets 406
    int delayMs = 0;    // before the answer
    std::vector<std::pair<QByteArray, QByteArray>> headers;
};

struct SeenRequest {
    QByteArray path;
    QByteArray accept;
};

// An HTTPS server on 127.0.0.1 (ephemeral port) running on a thread of its own, with a
// certificate made for the test by the openssl CLI, so clients on any thread (and a test
// thread that waits) can use it. Serves HTTP/1.1 GETs from its routes, one request per
// connection, and records every request it got.
class HttpsTestServer {
public:
    // Empty with a failure in `failure` when openssl or listening fails.
    static std::unique_ptr<HttpsTestServer> start(const QString& folder, QString* failure);
    HttpsTestServer() = default;  // not listening until start()
    ~HttpsTestServer();

    void serve(const QByteArray& path, TestRoute route);
    QUrl url(const QByteArray& path) const;
    // The certificate a client must trust to talk to this server.
    QSslCertificate certificate() const { return certificate_; }
    std::vector<SeenRequest> requests() const;
    int requestsFor(const QByteArray& path) const;

private:
    void accept();
    void answer(QSslSocket* socket, const QByteArray& request);

    QThread thread_;
    std::unique_ptr<QObject> anchor_;      // lives on thread_
    std::unique_ptr<QSslServer> server_;   // made and destroyed on thread_
    QSslCertificate certificate_;
    quint16 port_ = 0;

    mutable std::mutex mutex_;
    std::map<QByteArray, TestRoute> routes_;
    std::vector<SeenRequest> seen_;
};

}  // namespace korvani::testing
