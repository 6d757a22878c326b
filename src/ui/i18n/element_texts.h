// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <QString>

namespace korvani {

// The texts of one element of the window that the language concerns: its visible text, its
// tooltip, its accessible name and its placeholder. Empty fields stand for texts the element
// does not have.
struct ElementTexts {
    QString text;
    QString toolTip;
    QString accessibleName;
    QString placeholderText;

    friend bool operator==(const ElementTexts&, const ElementTexts&) = default;
};

// The element's texts in the interface's language, each through translateText. The walk
// over the window (once before it is first shown, then for every element added and every
// text set) reads an element's texts, calls this and writes back only the fields that
// differ, so that writing does not start another round; a second round would change
// nothing anyway, since English texts come back unchanged.
ElementTexts translateElementTexts(const ElementTexts& texts, const QString& language);

}  // namespace korvani
