// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "shell/native_command_table.h"

#include "jobs/runtime/reply_link.h"

#include <algorithm>

namespace korvani {
namespace {

// Returns the first mismatch in the order the command declares its arguments. Arguments it did not
// declare pass unnoticed, and an empty text counts as present.
Status checkArguments(const QString& name, const NativeCommandTable::Command& command, const NativeCall& call) {
    if (command.rawPayload) {
        if (!std::holds_alternative<QByteArray>(call.payload)) return command.notRaw;
        return succeeded();
    }
    const QVariantMap* arguments = std::get_if<QVariantMap>(&call.payload);
    if (arguments == nullptr) return Error{QStringLiteral("Command %1 takes named arguments.").arg(name), FailureKind::Verbatim};
    for (const QString& argument : command.textArguments) {
        const auto it = arguments->find(argument);
        if (it == arguments->end()) return Error{QStringLiteral("Command %1 needs the argument %2.").arg(name, argument), FailureKind::Verbatim};
        // The stored type itself must be QString: a number such as 5 is refused, although QVariant
        // could convert it to text.
        if (it->metaType().id() != QMetaType::QString)
            return Error{QStringLiteral("Argument %2 of command %1 must be text.").arg(name, argument), FailureKind::Verbatim};
    }
    return succeeded();
}

}  // namespace

NativeCommandTable::NativeCommandTable(QObject* parent) : QObject(parent), link_(ReplyLink::to(this)) {}

// Jobs use this object and its link when they deliver, so they must have ended before the members
// go. Every job is asked to stop before the first wait, so they wind down side by side rather than
// one after another.
NativeCommandTable::~NativeCommandTable() {
    link_->drop();
    for (const JobHandle& job : background_) job.requestStop();
    for (const JobHandle& job : background_) job.wait();
}

// Adding a name again replaces the earlier command.
void NativeCommandTable::add(const QString& name, Command command) { commands_[name] = std::move(command); }

QStringList NativeCommandTable::names() const {
    QStringList list;
    for (const auto& [name, command] : commands_) list << name;
    return list;
}

// Each path ends in deliver() or runInBackground(), so unknown names and bad arguments are
// answered through `done` too.
void NativeCommandTable::invoke(NativeCall call, std::function<void(NativeReply)> done) {
    const auto it = commands_.find(call.command);
    if (it == commands_.end())
        return deliver(std::move(done), Error{QStringLiteral("Unknown native command: %1").arg(call.command), FailureKind::Verbatim});
    const Command& command = it->second;
    if (const Status checked = checkArguments(it->first, command, call); !checked)
        return deliver(std::move(done), checked.error());

    switch (command.runs) {
    case Runs::AtOnce: return deliver(std::move(done), command.run(call, std::stop_token()));
    case Runs::InBackground:
        // The job gets its own copies of the function and the call, since it may still run after
        // this frame has ended.
        return runInBackground([run = command.run, call](std::stop_token stop) { return run(call, stop); },
                               std::move(done));
    case Runs::BeginsAtOnce: {
        std::variant<NativeReply, Rest> begun = command.begin(call);
        if (NativeReply* answer = std::get_if<NativeReply>(&begun)) return deliver(std::move(done), std::move(*answer));
        return runInBackground(std::move(std::get<Rest>(begun)), std::move(done));
    }
    }
}

void NativeCommandTable::runInBackground(Rest rest, std::function<void(NativeReply)> done) {
    std::erase_if(background_, [](const JobHandle& job) { return job.finished(); });
    // Shared because two places may need the callback: the job when it ends, or the failure path
    // below when no job could start.
    auto shared = std::make_shared<std::function<void(NativeReply)>>(std::move(done));
    Result<JobHandle> job = startJob([this, rest = std::move(rest), shared](std::stop_token stop) {
        deliver(std::move(*shared), rest(stop));
    });
    if (!job) return deliver(std::move(*shared), job.error());
    // Kept so that the destructor can stop and wait for it.
    background_.push_back(*job);
}

// Called from job threads as well as from invoke().
void NativeCommandTable::deliver(std::function<void(NativeReply)> done, NativeReply reply) {
    // Queued even from this thread, so a caller never hears back before invoke() returns.
    link_->post([done = std::move(done), reply = std::move(reply)]() mutable { done(std::move(reply)); });
}

}  // namespace korvani
