// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <QStringList>
#include <QTextStream>

namespace korvani::cli {

// `export (--out DIR | --zip FILE) [options] PATH...`: imports the files, takes the given
// tempo and key or those of the analysis, and writes the exportable tracks through the
// export job: one WAV per file into DIR (several files at once, each in a session of its
// own), or all of them as one stored archive of one session. One JSON object per file on
// `out`, in input order. Exit status: 0 when every file was exported, 1 when any failed,
// 2 on a usage error (see printExportUsage).
int runExport(const QStringList& arguments, QTextStream& out, QTextStream& err);

void printExportUsage(QTextStream& out);

}  // namespace korvani::cli
