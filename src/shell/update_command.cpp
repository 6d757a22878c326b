// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "shell/update_command.h"

#include "shell/update_check.h"

namespace korvani {

void addUpdateCommand(NativeCommandTable& table, UpdaterConfig config, UpdateDialog& dialog,
                      std::function<void(QString newProgram)> restart) {
    NativeCommandTable::Command check;
    check.runs = NativeCommandTable::Runs::InBackground;
    check.textArguments = {QStringLiteral("language")};
    check.run = [&table, config = std::move(config), &dialog, restart = std::move(restart)](const NativeCall& call,
                                                                                           std::stop_token stop) {
        const QString language = std::get<QVariantMap>(call.payload).value(QStringLiteral("language")).toString();
        Result<UpdateOutcome> outcome = checkForUpdate(config, language, dialog, stop);
        if (!outcome) return NativeReply(outcome.error());
        if (outcome->kind == UpdateOutcome::Kind::Installed && !stop.stop_requested()) {
            // The table outlives this job (its destructor waits for it), and a call queued to
            // it is dropped if it goes before the call runs.
            QMetaObject::invokeMethod(
                &table, [restart, program = outcome->newProgram] { restart(program); }, Qt::QueuedConnection);
        }
        return NativeReply(QVariant());
    };
    table.add(QStringLiteral("check_for_update"), std::move(check));
}

}  // namespace korvani
