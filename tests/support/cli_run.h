// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <QJsonObject>
#include <QList>
#include <QStringList>

namespace korvani::testing {

// One run of korvani-cli: its exit code (-1 when it did not finish in time) and its
// standard output, one JSON object per line.
struct CliRun {
    int exitCode = -1;
    QList<QJsonObject> lines;
};

CliRun runCli(const QString& program, const QStringList& arguments, int timeoutMs = 300000);

}  // namespace korvani::testing
