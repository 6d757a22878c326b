// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "shell/single_instance.h"

#include "session/diagnostic_log.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QTimer>
#include <QtEndian>

#include <array>

namespace korvani {

namespace {

// A launch message: 4 bytes of big-endian length, then a JSON object with "arguments" and
// "workingDirectory". The running copy answers with kAck once it has read all of it.
constexpr qsizetype kHeaderSize = 4;
constexpr quint32 kMaxMessage = 1 << 20;
const QByteArray kAck = QByteArrayLiteral("ok");
// A client that has not sent a whole message by then is dropped, so idle or stuck clients
// do not pile up in the running copy.
constexpr int kIdleClientMs = 10000;

QByteArray encode(const QStringList& arguments, const QString& workingDirectory) {
    const QByteArray body = QJsonDocument(QJsonObject{{"arguments", QJsonArray::fromStringList(arguments)},
                                                      {"workingDirectory", workingDirectory}})
                                .toJson(QJsonDocument::Compact);
    std::array<char, kHeaderSize> header{};
    qToBigEndian(static_cast<quint32>(body.size()), header.data());
    return QByteArray(header.data(), kHeaderSize) + body;
}

bool wellFormed(const QByteArray& body) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return false;
    const QJsonObject object = document.object();
    if (!object.value("arguments").isArray() || !object.value("workingDirectory").isString()) return false;
    for (const QJsonValue& argument : object.value("arguments").toArray())
        if (!argument.isString()) return false;
    return true;
}

QString lastLabel(const QString& applicationId) {
    return applicationId.section(QLatin1Char('.'), -1);
}

}  // namespace

QString SingleInstance::defaultRuntimeFolder() {
    const QString fromEnvironment = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!fromEnvironment.isEmpty()) return fromEnvironment;
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

SingleInstance::SingleInstance(const QString& applicationId, const QString& runtimeFolder, QObject* parent)
    : QObject(parent),
      socketPath_(QDir(runtimeFolder).filePath(lastLabel(applicationId) + QStringLiteral(".sock"))),
      lockPath_(QDir(runtimeFolder).filePath(lastLabel(applicationId) + QStringLiteral(".lock"))) {}

SingleInstance::~SingleInstance() {
    close();
}

bool SingleInstance::isListening() const {
    return server_ != nullptr && server_->isListening();
}

void SingleInstance::close() {
    if (server_ == nullptr) return;
    server_->close();  // removes the socket file
    server_.reset();
}

SingleInstance::Claim SingleInstance::claim(const QStringList& arguments, const QString& workingDirectory) {
    const auto fail = [](const QString& detail) {
        logDiagnostic(QStringLiteral("Single instance check failed"), detail);
        return Claim::Independent;
    };
    // Held from the connection attempt until this copy listens: without it two quick
    // launches could both find nobody, and the second would remove the first one's socket.
    QLockFile lock(lockPath_);
    if (!lock.tryLock(static_cast<int>(2 * timeout_.count()))) {
        const QLockFile::LockError error = lock.error();
        return fail(QStringLiteral("cannot take the lock %1 (%2)")
                        .arg(lockPath_,
                             error == QLockFile::LockFailedError ? QStringLiteral("held by another launch")
                             : error == QLockFile::PermissionError ? QStringLiteral("permission denied")
                                                                   : QStringLiteral("unknown error")));
    }
    QString failure;
    switch (handOver(arguments, workingDirectory, failure)) {
        case Contact::Answered:
            return Claim::HandedOver;
        case Contact::Failed:
            return fail(failure);
        case Contact::NobodyListening:
            break;
    }
    if (!listen(failure)) return fail(failure);
    return Claim::Primary;
}

SingleInstance::Contact SingleInstance::handOver(const QStringList& arguments, const QString& workingDirectory,
                                                 QString& failure) {
    const QDeadlineTimer deadline(timeout_);
    QLocalSocket socket;
    socket.connectToServer(socketPath_);
    if (!socket.waitForConnected(static_cast<int>(deadline.remainingTime()))) {
        // No socket, or one a crashed copy left behind: nobody will answer.
        if (socket.error() == QLocalSocket::ServerNotFoundError || socket.error() == QLocalSocket::ConnectionRefusedError)
            return Contact::NobodyListening;
        failure = QStringLiteral("cannot reach the running copy at %1: %2").arg(socketPath_, socket.errorString());
        return Contact::Failed;
    }
    socket.write(encode(arguments, workingDirectory));
    while (socket.bytesToWrite() > 0 && !deadline.hasExpired()) {
        if (!socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime()))) break;
    }
    while (socket.bytesAvailable() < kAck.size() && !deadline.hasExpired()) {
        if (!socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) break;
    }
    if (socket.bytesAvailable() >= kAck.size() && socket.read(kAck.size()) == kAck) {
        socket.disconnectFromServer();
        return Contact::Answered;
    }
    failure = QStringLiteral("the running copy at %1 did not acknowledge the launch within %2 ms: %3")
                  .arg(socketPath_)
                  .arg(timeout_.count())
                  .arg(socket.error() == QLocalSocket::UnknownSocketError ? QStringLiteral("no answer")
                                                                          : socket.errorString());
    return Contact::Failed;
}

bool SingleInstance::listen(QString& failure) {
    QLocalServer::removeServer(socketPath_);
    auto server = std::make_unique<QLocalServer>();
    if (!server->listen(socketPath_)) {
        failure = QStringLiteral("cannot listen at %1: %2").arg(socketPath_, server->errorString());
        return false;
    }
    connect(server.get(), &QLocalServer::newConnection, this, &SingleInstance::accept);
    server_ = std::move(server);
    return true;
}

void SingleInstance::accept() {
    while (server_ != nullptr && server_->hasPendingConnections()) {
        QLocalSocket* socket = server_->nextPendingConnection();
        // Owned by this object, not the server, so close() does not cut off an answer under way.
        socket->setParent(this);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { receive(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(kIdleClientMs, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        receive(socket);  // what arrived before the connection was taken
    }
}

void SingleInstance::receive(QLocalSocket* socket) {
    if (socket->state() != QLocalSocket::ConnectedState || socket->property("korvaniDone").toBool()) return;
    if (socket->bytesAvailable() < kHeaderSize) return;
    const quint32 length = qFromBigEndian<quint32>(socket->peek(kHeaderSize).constData());
    if (length > kMaxMessage) {
        socket->abort();
        return;
    }
    if (socket->bytesAvailable() < kHeaderSize + static_cast<qint64>(length)) return;
    socket->skip(kHeaderSize);
    // The arguments and folder are read in full but not used: a second launch only brings
    // the window forward.
    if (!wellFormed(socket->read(length))) {
        socket->abort();
        return;
    }
    socket->setProperty("korvaniDone", true);
    socket->write(kAck);
    socket->disconnectFromServer();  // after the acknowledgement is written
    // The launch has been answered; whatever the window does with it is its own affair.
    try {
        emit secondLaunch();
    } catch (...) {
    }
}

}  // namespace korvani
