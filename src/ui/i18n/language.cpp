// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "ui/i18n/language.h"

#include <QLocale>

namespace korvani {

// Cuts the first preferred language down to its lower-case primary code and picks one of the two
// interface languages from it.
QString detectLanguage(const QStringList& preferredLanguages) {
    if (preferredLanguages.isEmpty()) return kEnglish;
    QString first = preferredLanguages.first().toLower();
    for (qsizetype i = 0; i < first.size(); ++i) {
        if (first[i] == u'-' || first[i] == u'_') {
            // Compares the whole code, not a beginning: "de-AT" becomes "de", while "den" stays
            // "den" and gives English.
            first.truncate(i);
            break;
        }
    }
    return first == kGerman ? QString(kGerman) : QString(kEnglish);
}

QString detectSystemLanguage() { return detectLanguage(QLocale::system().uiLanguages()); }

}  // namespace korvani
