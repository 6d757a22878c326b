// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "https_test_server.h"

#include <QFile>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTimer>

#include <algorithm>

namespace korvani::testing {
namespace {

// Answers HTTPS requests from a table of prepared routes. start() makes a certificate, then builds
// the listening server on thread_ through a blocking call, so accepting, reading and replying all
// happen in that thread's event loop. accept() gathers bytes until the headers are complete, and
// answer() records the request, chooses a route and sends the reply after its delay. Callers on
// other threads share routes_ and seen_ under mutex_, while the port and certificate are set
// before start() returns. The destructor takes the server down on its own thread before stopping
// that thread.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A self-signed EC certificate for 127.0.0.1, valid for a day.
bool makeCertificate(const QString& folder, QString* failure) {
    QProcess openssl;
    // Puts the tool's error output into the same stream, so the failure text below includes it.
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    // The -nodes option leaves the key unencrypted, so it loads without a passphrase. The address
    // is also given as a subjectAltName because clients match an IP address against that entry.
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-days",
                   "1", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout",
                   folder + "/server.key", "-out", folder + "/server.crt"});
    // The wait also fails when the program cannot be started. There is then no output, and
    // errorString() carries the reason.
    if (!openssl.waitForFinished(60000) || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0) {
        *failure = QStringLiteral("openssl failed: ") + QString::fromLocal8Bit(openssl.readAll()) + openssl.errorString();
        return false;
    }
    return true;
}

QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 302: return "Found";
    case 404: return "Not Found";
    case 406: return "Not Acceptable";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

QByteArray response(const TestRoute& route) {
    QByteArray out = "HTTP/1.1 " + QByteArray::number(route.status) + ' ' + reasonPhrase(route.status) + "\r\n";
    for (const auto& [name, value] : route.headers) out += name + ": " + value + "\r\n";
    // A 204 reply has no body by definition, so both the length and any body set on the route are
    // left out.
    if (route.status != 204) out += "Content-Length: " + QByteArray::number(route.body.size()) + "\r\n";
    out += "Connection: close\r\n\r\n";
    if (route.status != 204) out += route.body;
    return out;
}

}  // namespace

std::unique_ptr<HttpsTestServer> HttpsTestServer::start(const QString& folder, QString* failure) {
    if (!makeCertificate(folder, failure)) return nullptr;
    auto server = std::make_unique<HttpsTestServer>();
    const QList<QSslCertificate> chain = QSslCertificate::fromData(readAll(folder + "/server.crt"));
    const QSslKey key(readAll(folder + "/server.key"), QSsl::Ec);
    // readAll() returns empty bytes for a file it cannot open, so a missing file is reported here
    // too.
    if (chain.isEmpty() || key.isNull()) {
        *failure = QStringLiteral("the generated certificate or key cannot be read");
        return nullptr;
    }
    server->certificate_ = chain.front();

    // An empty object used only as an address: invokeMethod runs a call in the thread its target
    // lives in, and the server cannot be that target because it is yet to be created there.
    server->anchor_ = std::make_unique<QObject>();
    server->anchor_->moveToThread(&server->thread_);
    server->thread_.start();
    bool listening = false;
    // Blocking keeps the locals captured by reference alive and makes port_ and the listening flag
    // ready to read afterwards. It would deadlock if called from thread_ itself.
    QMetaObject::invokeMethod(
        server->anchor_.get(),
        [&] {
            auto* self = server.get();
            self->server_ = std::make_unique<QSslServer>();
            QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
            configuration.setLocalCertificate(self->certificate_);
            configuration.setPrivateKey(key);
            configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
            self->server_->setSslConfiguration(configuration);
            // The raw pointer stays valid when start() returns, since moving the unique_ptr does
            // not move the object it owns.
            QObject::connect(self->server_.get(), &QSslServer::pendingConnectionAvailable, self->server_.get(),
                             [self] { self->accept(); });
            // Port 0 lets the system pick a free port, so the real number can only be read after
            // listening.
            listening = self->server_->listen(QHostAddress::LocalHost, 0);
            self->port_ = self->server_->serverPort();
            if (!listening) *failure = self->server_->errorString();
        },
        Qt::BlockingQueuedConnection);
    // Dropping the server here runs its destructor, which also stops the thread started above.
    if (!listening) return nullptr;
    return server;
}

// A server that never got as far as starting its thread skips the blocking call, which would
// otherwise wait for an event loop that does not exist.
HttpsTestServer::~HttpsTestServer() {
    // Connections and pending delayed answers go with the server, on its own thread.
    if (thread_.isRunning())
        QMetaObject::invokeMethod(anchor_.get(), [this] { server_.reset(); }, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
}

void HttpsTestServer::serve(const QByteArray& path, TestRoute route) {
    std::lock_guard lock(mutex_);
    // Replaces an earlier route for the same path, so a test can change an answer between
    // requests.
    routes_[path] = std::move(route);
}

QUrl HttpsTestServer::url(const QByteArray& path) const {
    return QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(port_).arg(QString::fromLatin1(path)));
}

std::vector<SeenRequest> HttpsTestServer::requests() const {
    std::lock_guard lock(mutex_);
    return seen_;
}

int HttpsTestServer::requestsFor(const QByteArray& path) const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count_if(seen_.begin(), seen_.end(), [&](const SeenRequest& r) { return r.path == path; }));
}

void HttpsTestServer::accept() {
    // Empties the whole queue, so several connections that arrive together are all picked up.
    while (QTcpSocket* next = server_->nextPendingConnection()) {
        auto* socket = static_cast<QSslSocket*>(next);  // owned by server_
        // Headers can arrive in several pieces, so each connection keeps its own buffer, shared
        // with the read handler for as long as that exists.
        auto received = std::make_shared<QByteArray>();
        QObject::connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QSslSocket::readyRead, socket, [this, socket, received] {
            if (received->contains("\r\n\r\n")) return;  // answered already
            *received += socket->readAll();
            if (received->contains("\r\n\r\n")) answer(socket, *received);
        });
    }
}

void HttpsTestServer::answer(QSslSocket* socket, const QByteArray& request) {
    // Splitting at the line feed leaves a carriage return on each line, which trimmed() removes
    // later.
    const QList<QByteArray> lines = request.left(request.indexOf("\r\n\r\n")).split('\n');
    const QList<QByteArray> requestLine = lines.front().trimmed().split(' ');
    SeenRequest seen;
    // value() gives empty bytes when the request line is too short, where indexing would be out of
    // range.
    seen.path = requestLine.value(1);
    for (const QByteArray& line : lines.mid(1)) {
        const qsizetype colon = line.indexOf(':');
        // Header names ignore case, so "ACCEPT: text/plain" is found as well and stores
        // "text/plain".
        if (colon > 0 && line.left(colon).trimmed().toLower() == "accept") seen.accept = line.mid(colon + 1).trimmed();
    }

    TestRoute route;
    {
        std::lock_guard lock(mutex_);
        // Recorded before the route is chosen, so refused requests count in requests() and
        // requestsFor() too.
        seen_.push_back(seen);
        const auto it = routes_.find(seen.path);
        // Another method or an unknown path gives 404. The Accept value must equal the route's as
        // a whole, with no wildcard or list matching. Refusals use the default route, so they
        // carry no body and no delay.
        if (requestLine.value(0) != "GET" || it == routes_.end()) route.status = 404;
        else if (seen.accept != it->second.accept) route.status = 406;
        else route = it->second;
    }
    // The reply is built now, so later changes to the route do not affect it. The timer leaves the
    // event loop free for other connections, and with the socket as its context it is dropped if
    // the socket is destroyed first.
    QTimer::singleShot(route.delayMs, socket, [socket, bytes = response(route)] {
        socket->write(bytes);
        // Closes only after the pending bytes have been written, so the reply is not cut off.
        socket->disconnectFromHost();
    });
}

}  // namespace korvani::testing
