// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "shell/update_defaults.h"

namespace korvani {

QUrl defaultUpdateEndpoint() {
    return QUrl(QStringLiteral(KORVANI_UPDATE_ENDPOINT));
}

QString defaultUpdatePublicKey() {
    return QStringLiteral(KORVANI_UPDATE_PUBLIC_KEY);
}

}  // namespace korvani
