// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "session/diagnostic_log.h"

namespace korvani {

Q_LOGGING_CATEGORY(diagnosticLog, "korvani.diagnostic")

void logDiagnostic(const QString& label, const QString& detail) {
    qCWarning(diagnosticLog).noquote() << label + QStringLiteral(": ") + detail;
}

}  // namespace korvani
