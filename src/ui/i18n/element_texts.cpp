// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "ui/i18n/element_texts.h"

#include "ui/i18n/translate.h"

namespace korvani {

// Passes the four fields through translateText one by one; an empty field comes back empty.
ElementTexts translateElementTexts(const ElementTexts& texts, const QString& language) {
    // Filled by position, so the order must stay that of the fields in ElementTexts.
    return {translateText(texts.text, language), translateText(texts.toolTip, language),
            translateText(texts.accessibleName, language), translateText(texts.placeholderText, language)};
}

}  // namespace korvani
