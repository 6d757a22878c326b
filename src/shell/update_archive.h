// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "core/base/result.h"

#include <QByteArray>
#include <QString>

namespace korvani {

// Unpacks an update archive (.tar.gz) into `folder`, which must exist and be empty. Every
// member is checked before the first byte is written: no absolute paths, no "..", only
// regular files, folders and symbolic links that stay inside `folder` (also through other
// links of the archive), no member below a link, and an executable regular file `korvani` at
// the top, and no more unpacked bytes than 20 times the archive or 1 GiB, whichever is less.
// Files get mode 0755 when the archive marks them executable, else 0644; folders
// 0755. On failure `folder` may hold part of the archive: the caller removes it.
Status extractUpdateArchive(const QByteArray& archive, const QString& folder);

}  // namespace korvani
