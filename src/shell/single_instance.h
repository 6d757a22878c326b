// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>

class QLocalServer;
class QLocalSocket;

namespace korvani {

// One running copy per user. The first launch listens on a local socket in the user's
// runtime folder; later launches hand their arguments over to it and exit, and the
// running copy brings its window forward.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Claim {
        Primary,      // no copy was running: this one listens now
        HandedOver,   // a running copy took the launch: exit without a window
        Independent,  // the running copy could not be told: start normally, without listening
    };

    static constexpr const char* kApplicationId = "org.korvani.kvn";

    // $XDG_RUNTIME_DIR, else Qt's runtime location.
    static QString defaultRuntimeFolder();

    // The socket and its lock file are named after the identifier's last label.
    SingleInstance(const QString& applicationId, const QString& runtimeFolder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Blocks for at most three times the hand-over timeout. Call once, after the application
    // object exists (the server needs its event dispatcher) and before the event loop
    // runs. Failures other than "nobody is listening" go to the diagnostic log.
    Claim claim(const QStringList& arguments, const QString& workingDirectory);

    // Stops listening and removes the socket, so a restarted copy becomes the primary.
    void close();

    bool isListening() const;
    QString socketPath() const { return socketPath_; }
    QString lockPath() const { return lockPath_; }

    // How long a launch waits for the running copy to connect and acknowledge.
    void setHandOverTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }

signals:
    // On the thread that owns this object, once per hand-over a later launch completed.
    void secondLaunch();

private:
    enum class Contact { Answered, NobodyListening, Failed };
    Contact handOver(const QStringList& arguments, const QString& workingDirectory, QString& failure);
    bool listen(QString& failure);
    void accept();
    void receive(QLocalSocket* socket);

    QString socketPath_;
    QString lockPath_;
    std::chrono::milliseconds timeout_{3000};
    std::unique_ptr<QLocalServer> server_;
};

}  // namespace korvani
