// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "shell/save_dialog.h"

namespace korvani {

// The save dialog of the desktop: a file dialog opened on the main thread, modal to the
// active window, while the asking background task waits.
class WidgetSaveDialog : public SaveDialog {
public:
    std::optional<QUrl> ask(const SaveDialogOptions& options) override;
};

}  // namespace korvani
