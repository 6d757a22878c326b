// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "core/base/result.h"

#include <QByteArray>
#include <QString>

namespace korvani {

// Verifies a minisign signature (`signatureBase64` is the base64 of the whole .minisig file) over
// `data` with the public key (`publicKeyBase64`: base64 of the two-line minisign .pub file, 152
// characters). Accepts the prehashed "ED" form (BLAKE2b-512 of the data, then Ed25519) and the
// legacy "Ed" form; checks the key id, the signature and the global signature over signature ||
// trusted comment. When the trusted comment has a tab-separated field starting "version:", the
// version after it (leading 'v's dropped) must equal `expectedVersion`. English error texts.
// Whether `publicKeyBase64` reads as such a public key (a broken setting fails before
// anything is fetched); the English reason when not.
Status checkMinisignPublicKey(const QString& publicKeyBase64);

Status verifyMinisignature(const QString& publicKeyBase64, const QByteArray& data,
                           const QString& signatureBase64, const QString& expectedVersion);

}  // namespace korvani
