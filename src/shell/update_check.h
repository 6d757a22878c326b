// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "core/base/result.h"
#include "shell/update_dialog.h"
#include "shell/updater_config.h"

#include <QString>

#include <stop_token>

namespace korvani {

struct UpdateOutcome {
    enum class Kind { None, Declined, Installed };
    Kind kind = Kind::None;
    QString newProgram;  // the installed version's program, for Installed
};

// The whole update round on a job thread: fetches the manifest, offers a newer version
// through `dialog`, and when accepted downloads, verifies and installs it. Failures read
// "<prefix>: <the updater's English text>" with the prefix in `language` (German for "de"):
// set-up (bad endpoint or key), check (manifest) or installation (download, signature,
// install tree); a failed installation leaves the installed program as it was. A stop
// request aborts a transfer under way and closes the question.
Result<UpdateOutcome> checkForUpdate(const UpdaterConfig& config, const QString& language, UpdateDialog& dialog,
                                     std::stop_token stop);

}  // namespace korvani
