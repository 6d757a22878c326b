// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "session/native_commands.h"
#include "shell/native_command_table.h"
#include "shell/pending_export_path.h"
#include "shell/save_dialog.h"

namespace korvani {

// choose_export_path (a background task): checks the extension, asks the save dialog and
// keeps the chosen path in `pending`. True when a destination was chosen, false when the
// dialog was cancelled (which also empties `pending`). Failure texts in `language`.
NativeReply chooseExportPath(PendingExportPath& pending, SaveDialog& dialog, const QString& defaultName,
                             const QString& extension, const QString& language);

// write_pending_export (at once, on the main thread): takes the pending path out and writes
// the bytes there. Failure texts are English.
NativeReply writePendingExport(PendingExportPath& pending, const QByteArray& bytes);

// Serves both commands from `table`. `pending` and `dialog` must outlive the table.
void addExportCommands(NativeCommandTable& table, PendingExportPath& pending, SaveDialog& dialog);

}  // namespace korvani
