// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "shell/native_command_table.h"
#include "shell/update_dialog.h"
#include "shell/updater_config.h"

#include <QString>

#include <functional>

namespace korvani {

// Serves check_for_update (a background task, text argument `language`): runs
// checkForUpdate and replies nothing when there is no update, the user declined or the
// update is installed, or the failure text. After an installation `restart` gets the new
// program's path on the table's thread, before the reply. `dialog` must outlive the table.
void addUpdateCommand(NativeCommandTable& table, UpdaterConfig config, UpdateDialog& dialog,
                      std::function<void(QString newProgram)> restart);

}  // namespace korvani
