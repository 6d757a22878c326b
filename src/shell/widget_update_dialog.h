// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "shell/update_dialog.h"

namespace korvani {

// The update question of the desktop: a message box with the two answers, opened on the
// main thread, modal to the application, while the asking background task waits. A stop
// request closes it and counts as "later". Must not be asked on the main thread.
class WidgetUpdateDialog : public UpdateDialog {
public:
    bool askToInstall(const UpdateDialogTexts& texts, std::stop_token stop) override;
};

}  // namespace korvani
