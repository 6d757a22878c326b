// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "core/base/result.h"

#include <QByteArray>
#include <QString>

namespace korvani {

// Creates the file at `path`, or truncates it when it exists, and writes all of `bytes`;
// no temporary file and no rename. Fails with the system's description of the error.
Status writeWholeFile(const QString& path, const QByteArray& bytes);

}  // namespace korvani
