// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "ui/model/update_request.h"

#include "session/diagnostic_log.h"

#include <QVariantMap>

namespace korvani {

// Sends the update check to the shell with the interface language and looks at the reply only to
// log a failure.
void requestUpdateCheck(NativeCommands& commands, const QString& language) {
    commands.invoke(NativeCall::named(QStringLiteral("check_for_update"), {{QStringLiteral("language"), language}}),
                    [](const NativeReply& reply) {
                        if (!reply) logDiagnostic(QStringLiteral("Update check failed"), reply.message());
                    });
}

}  // namespace korvani
