// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <QString>

#include <stop_token>

namespace korvani {

struct UpdateDialogTexts {
    QString title;
    QString message;
    QString acceptButton;
    QString declineButton;
};

// Asks whether to install an offered update. Called on a background thread, which waits
// while the question is shown on the main thread. True to install; false when declined or
// when `stop` is raised (the question then closes without an answer).
class UpdateDialog {
public:
    virtual ~UpdateDialog() = default;
    virtual bool askToInstall(const UpdateDialogTexts& texts, std::stop_token stop) = 0;
};

}  // namespace korvani
