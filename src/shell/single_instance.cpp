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
#include <QFile>
#include <QStandardPaths>
#include <QTimer>
#include <QtEndian>

#include <array>
#include <cerrno>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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

// The launch lock: an advisory lock on the lock file, which the system lets go of when its
// holder ends, so a crashed launch leaves nothing to wait for. Nothing is written into the
// file: QLockFile writes its holder's details and syncs them to the disk, which cost a
// launch up to 15 ms before its first frame when the runtime folder is on a busy disk.
class LaunchLock {
public:
    enum class Outcome { Taken, Held, PermissionDenied, Failed };

    explicit LaunchLock(const QString& path) : path_(QFile::encodeName(path)) {}
    LaunchLock(const LaunchLock&) = delete;
    LaunchLock& operator=(const LaunchLock&) = delete;

    ~LaunchLock() {
        if (fd_ < 0) return;
        // Removed while still held: a launch waiting on this file then finds it gone and
        // takes the next one (see take).
        ::unlink(path_.constData());
        ::close(fd_);
    }

    // Tries until `timeout` has passed while another launch holds the lock.
    Outcome take(std::chrono::milliseconds timeout) {
        const QDeadlineTimer deadline(timeout);
        for (;;) {
            const int fd = ::open(path_.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            if (fd < 0) return errno == EACCES || errno == EPERM ? Outcome::PermissionDenied : Outcome::Failed;
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
                // The holder before removes the file before it lets go: a lock on a file no
                // longer there guards nothing.
                struct stat held {};
                struct stat named {};
                if (::fstat(fd, &held) == 0 && ::stat(path_.constData(), &named) == 0 && held.st_dev == named.st_dev &&
                    held.st_ino == named.st_ino) {
                    fd_ = fd;
                    return Outcome::Taken;
                }
                ::close(fd);
                continue;
            }
            const int error = errno;
            ::close(fd);
            if (error != EWOULDBLOCK) return Outcome::Failed;
            if (deadline.hasExpired()) return Outcome::Held;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

private:
    QByteArray path_;
    int fd_ = -1;
};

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
    LaunchLock lock(lockPath_);
    if (const LaunchLock::Outcome taken = lock.take(2 * timeout_); taken != LaunchLock::Outcome::Taken) {
        return fail(QStringLiteral("cannot take the lock %1 (%2)")
                        .arg(lockPath_, taken == LaunchLock::Outcome::Held ? QStringLiteral("held by another launch")
                                        : taken == LaunchLock::Outcome::PermissionDenied
                                            ? QStringLiteral("permission denied")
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
