// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "shell/file_writer.h"

#include <QFile>

namespace korvani {

Status writeWholeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) return Error{file.errorString(), FailureKind::Verbatim};
    qsizetype written = 0;
    while (written < bytes.size()) {
        const qint64 step = file.write(bytes.constData() + written, bytes.size() - written);
        if (step <= 0) return Error{file.errorString(), FailureKind::Verbatim};
        written += static_cast<qsizetype>(step);
    }
    // Close reports what the system only tells at the end (e.g. a full disk on some systems).
    file.close();
    if (file.error() != QFileDevice::NoError) return Error{file.errorString(), FailureKind::Verbatim};
    return succeeded();
}

}  // namespace korvani
