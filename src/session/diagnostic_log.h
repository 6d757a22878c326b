// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <QLoggingCategory>
#include <QString>

namespace korvani {

Q_DECLARE_LOGGING_CATEGORY(diagnosticLog)

// Writes a failure the user is not shown in full ("Native export failed",
// "Update check failed") with its detail to the diagnostic log.
void logDiagnostic(const QString& label, const QString& detail);

}  // namespace korvani
