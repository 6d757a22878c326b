// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "cli_run.h"

#include <QJsonDocument>
#include <QProcess>

namespace korvani::testing {

// Runs a program to its end and parses each non-empty line of its output as JSON; a failed start
// or timeout returns early, with no lines and the exit code still -1.
CliRun runCli(const QString& program, const QStringList& arguments, int timeoutMs) {
    QProcess process;
    process.start(program, arguments);
    CliRun run;
    if (!process.waitForFinished(timeoutMs)) return run;
    run.exitCode = process.exitCode();
    for (const QByteArray& line : process.readAllStandardOutput().split('\n'))
        if (!line.isEmpty()) run.lines << QJsonDocument::fromJson(line).object();
    return run;
}

}  // namespace korvani::testing
