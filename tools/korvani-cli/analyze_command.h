// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <QStringList>
#include <QTextStream>

namespace korvani::cli {

// `analyze [--threshold DB] FILE...`: runs each file through the session's import path and
// writes one JSON object per file to `out`. Returns the process exit code: 0 when every
// file was processed (a refused file is a result), 2 on a usage error.
int runAnalyze(const QStringList& arguments, QTextStream& out, QTextStream& err);

}  // namespace korvani::cli
