// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "session/native_commands.h"

#include <QString>

namespace korvani {

// Asks the shell once whether a newer version exists, in the window's language ("de" or
// "en"), and does not wait for it. The user is never shown a failure: it goes to the
// diagnostic log as "Update check failed".
void requestUpdateCheck(NativeCommands& commands, const QString& language);

}  // namespace korvani
