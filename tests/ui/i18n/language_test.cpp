// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "print_qstring.h"

#include "ui/i18n/language.h"

#include <gtest/gtest.h>

namespace korvani {
namespace {

TEST(DetectLanguage, OnlyTheFirstPreferredLanguageCounts) {
    struct Case {
        QStringList preferred;
        const char* language;
    };
    const Case cases[] = {
        {{"de-CH", "en-US"}, "de"},
        {{"en-US", "de-DE"}, "en"},
        {{}, "en"},
        {{"de"}, "de"},
        {{"de-AT"}, "de"},
        {{"de_AT.UTF-8"}, "de"},
        {{"DE-de"}, "de"},
        {{"de-"}, "de"},
        {{"fr", "de"}, "en"},
        {{"deu"}, "en"},   // not "de" before the separator
        {{"C"}, "en"},
        {{""}, "en"},
        {{"en_GB-de"}, "en"},  // the part before the first separator
    };
    for (const Case& c : cases) EXPECT_EQ(detectLanguage(c.preferred), c.language) << c.preferred.join(',').toStdString();
}

}  // namespace
}  // namespace korvani
