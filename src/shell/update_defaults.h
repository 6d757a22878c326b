// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <QString>
#include <QUrl>

namespace korvani {

// The build's update source and the minisign public key its archives are signed with
// (KORVANI_UPDATE_ENDPOINT and KORVANI_UPDATE_PUBLIC_KEY at configure time).
QUrl defaultUpdateEndpoint();
QString defaultUpdatePublicKey();

}  // namespace korvani
