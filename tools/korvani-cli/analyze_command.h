// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <QStringList>
#include <QTextStream>

namespace korvani::cli {

// `analyze [options] PATH...`: runs each file through the session's import and analysis
// path, several at once, and writes one line per file in input order (see analyzeUsage).
// Returns the process exit code.
int runAnalyze(const QStringList& arguments, QTextStream& out, QTextStream& err);

void printAnalyzeUsage(QTextStream& out);

}  // namespace korvani::cli
