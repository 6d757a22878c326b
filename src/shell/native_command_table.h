// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "jobs/runtime/job.h"
#include "session/native_commands.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <stop_token>
#include <variant>
#include <vector>

namespace korvani {

class ReplyLink;

// The shell's native commands, served by exact name. Each command declares its arguments,
// which are checked before it runs, and whether it runs at once on the calling (main)
// thread or as a background task that may wait for a dialog. Replies always come back on
// the table's thread from its event loop. Any other name is refused.
class NativeCommandTable : public QObject, public NativeCommands {
    Q_OBJECT
public:
    // BeginsAtOnce: `begin` runs at once on the calling thread and either answers there (a
    // failure) or hands back the rest of the work, which runs as a background task; the
    // write of an export takes its path at once and writes the file off the main thread.
    enum class Runs { AtOnce, InBackground, BeginsAtOnce };
    using Rest = std::function<NativeReply(std::stop_token stop)>;

    struct Command {
        Runs runs = Runs::AtOnce;
        QStringList textArguments;   // named text arguments the call must carry
        bool rawPayload = false;     // the call carries raw bytes instead of named arguments
        Error notRaw;                // the failure when a raw-payload command gets named arguments
        // `stop` is raised when the table goes (the program quits); background commands that
        // wait on a server or a dialog end early on it. Commands run at once get a token
        // that is never raised.
        std::function<NativeReply(const NativeCall& call, std::stop_token stop)> run;
        std::function<std::variant<NativeReply, Rest>(const NativeCall& call)> begin;
    };

    explicit NativeCommandTable(QObject* parent = nullptr);
    // Asks background commands still running to stop, then waits for them.
    ~NativeCommandTable() override;

    void add(const QString& name, Command command);
    QStringList names() const;

    void invoke(NativeCall call, std::function<void(NativeReply)> done) override;

private:
    void deliver(std::function<void(NativeReply)> done, NativeReply reply);
    void runInBackground(Rest rest, std::function<void(NativeReply)> done);

    std::map<QString, Command> commands_;
    std::shared_ptr<ReplyLink> link_;
    std::vector<JobHandle> background_;  // finished ones are dropped when the next starts
};

}  // namespace korvani
