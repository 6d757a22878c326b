// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace korvani {

struct SaveDialogOptions {
    QString title;
    QString proposedName;
    QString filterName;       // the one file type filter, e.g. "WAV Audio"
    QString filterExtension;  // "wav" or "zip"
    QString folder;           // where it opens; the platform's choice when empty
};

// The native save dialog. `ask` is called on a background thread and waits there while the
// dialog runs on the main thread; it returns the chosen file as the platform names it, or
// none when the dialog was cancelled.
class SaveDialog {
public:
    virtual ~SaveDialog() = default;
    virtual std::optional<QUrl> ask(const SaveDialogOptions& options) = 0;
};

}  // namespace korvani
