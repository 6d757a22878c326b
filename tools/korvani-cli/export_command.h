// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <QStringList>
#include <QTextStream>

namespace korvani::cli {

// `export [--profile ID] [--headroom 0|-6|-8] [--bpm X] [--key K] (--out DIR | --zip FILE)
// FILE...`: imports every file into one session, takes the given tempo and key or those of
// the analysis, and writes the exportable tracks through the export job: one WAV per track
// into DIR, or all of them as one stored archive. One JSON object per file on `out`.
// Exit status: 0 when every file was exported, 1 when any failed, 2 on a usage error.
int runExport(const QStringList& arguments, QTextStream& out, QTextStream& err);

}  // namespace korvani::cli
