// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "shell/is_german.h"

namespace korvani {

// Lowers A to Z and compares the prefix with its separator included, so " DE-at " is German while
// "den" or "deutsch" is not.
bool isGerman(const QString& language) {
    QString text = language.trimmed();
    for (QChar& c : text)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) c = QChar(c.unicode() + ('a' - 'A'));
    if (text.size() == 2) return text == QLatin1String("de");
    return text.startsWith(QLatin1String("de-")) || text.startsWith(QLatin1String("de_"));
}

}  // namespace korvani
