// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "session/native_commands.h"
#include "shell/native_command_table.h"
#include "shell/pending_export_path.h"
#include "shell/save_dialog.h"

#include <mutex>
#include <variant>

namespace korvani {

class SaveFolder;

// choose_export_path (a background task): checks the extension, asks the save dialog and
// keeps the chosen path in `pending`. True when a destination was chosen, false when the
// dialog was cancelled (which also empties `pending`). Failure texts in `language`.
NativeReply chooseExportPath(PendingExportPath& pending, SaveDialog& dialog, const QString& defaultName,
                             const QString& extension, const QString& language, SaveFolder* folder = nullptr);

// write_pending_export: takes the pending path out and writes the bytes there. Failure
// texts are English. `beginWritePendingExport` is the same in two steps: the path is taken
// at once, on the main thread, and the returned rest writes the file (the command runs it
// as a background task, so a large archive never stalls the window).
NativeReply writePendingExport(PendingExportPath& pending, const QByteArray& bytes);
std::variant<NativeReply, NativeCommandTable::Rest> beginWritePendingExport(PendingExportPath& pending,
                                                                             const QByteArray& bytes);

// The folder the save dialog opens in: where the user saved last in this run, at first the
// user's documents folder (the home folder when there is none), never the program's
// working directory.
class SaveFolder {
public:
    QString folder() const;
    void remember(const QString& chosenFile);

private:
    mutable std::mutex mutex_;
    QString folder_;
};

// Serves both commands from `table`. `pending` and `dialog` must outlive the table.
void addExportCommands(NativeCommandTable& table, PendingExportPath& pending, SaveDialog& dialog);

}  // namespace korvani
