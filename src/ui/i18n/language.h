// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <QLatin1String>
#include <QString>
#include <QStringList>

namespace korvani {

// The interface's language, decided once at start and never stored; the window's language
// tag is set to the same code.
inline constexpr QLatin1String kGerman{"de"};
inline constexpr QLatin1String kEnglish{"en"};

// "de" when the first of the preferred languages is German (de, de-AT, de_CH, DE-de …),
// otherwise "en"; an empty list gives "en". Only the first entry counts.
QString detectLanguage(const QStringList& preferredLanguages);

// detectLanguage over the system's ordered list (QLocale::system().uiLanguages(), which
// follows LANGUAGE and LANG).
QString detectSystemLanguage();

}  // namespace korvani
