// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

// The minisign public key and signature parsers and the verification, on any text. The
// input is three lines (public key, signature, expected version) and the signed data.
#include "fuzz_support.h"

#include "shell/minisign_signature.h"

#include <QList>

using namespace korvani;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QList<QByteArray> parts = input.split('\n');
    while (parts.size() < 4) parts.append(QByteArray());
    const QString key = QString::fromUtf8(parts[0]);
    const QString signature = QString::fromUtf8(parts[1]);
    const QString version = QString::fromUtf8(parts[2]);
    const QByteArray signedData = input.mid(parts[0].size() + parts[1].size() + parts[2].size() + 3);
    const Status keyOk = checkMinisignPublicKey(key);
    const Status verified = verifyMinisignature(key, signedData, signature, version);
    if (!keyOk) fuzz::require(!verified.ok(), "nothing verifies under a key that does not read as one");
    if (!verified) fuzz::require(!verified.message().isEmpty(), "a refusal says why");
    return 0;
}
