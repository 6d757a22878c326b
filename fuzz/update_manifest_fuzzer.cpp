// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

// The update manifest parser and the choice of this platform's entry, on any bytes.
#include "fuzz_support.h"

#include "shell/update_manifest.h"

using namespace korvani;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto manifest = parseUpdateManifest(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (!manifest) {
        fuzz::require(!manifest.message().isEmpty(), "a refusal says why");
        return 0;
    }
    for (const char* target : {"darwin-x86_64", "linux-x86_64", ""}) {
        const auto entry = findUpdateEntry(*manifest, QString::fromLatin1(target));
        (void)entry;
    }
    return 0;
}
