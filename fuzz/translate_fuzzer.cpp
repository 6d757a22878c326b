// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

// The German-to-English translation of any text (table, patterns, composite rules).
#include "fuzz_support.h"

#include "ui/i18n/translate.h"

using namespace korvani;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    fuzz::require(translateText(text, QStringLiteral("de")) == text, "German stays as it is");
    const QString english = translateText(text, QStringLiteral("en"));
    (void)translateText(english, QStringLiteral("en"));
    return 0;
}
