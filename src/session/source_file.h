// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "core/base/result.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <memory>

namespace korvani {

// Paths as the platform gives them. A Linux file name is any run of bytes, not always
// UTF-8; QString (and Qt's own decoding) would turn the stray bytes into U+FFFD and
// name a file that does not exist. Each byte that is no part of valid UTF-8 is kept as
// the lone surrogate U+DC00 + byte instead, so the text carries the path unchanged
// through every QString on its way to the read.
QString pathFromNative(const QByteArray& native);
QByteArray nativePath(const QString& path);
// The path for people: every kept byte shown as U+FFFD.
QString shownPath(const QString& path);
// The local path of a file URL with its bytes as the platform percent-encoded them (a drop,
// a desktop chooser); QUrl::toLocalFile() would decode a name that is not UTF-8 to U+FFFD.
QString pathFromFileUrl(const QUrl& url);

struct SourceBytes {
    std::unique_ptr<std::uint8_t[]> data;
    std::size_t size = 0;
};

// Reads a whole regular file. Anything else (a folder, a pipe, a device) is refused at once
// without waiting on it: opening a pipe waits for a writer that may never come, and a
// device may never end.
Result<SourceBytes> readSourceFile(const QString& path);

}  // namespace korvani
