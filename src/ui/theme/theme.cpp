// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "ui/theme/theme.h"

#include "ui/fonts/fonts.h"

namespace korvani::theme {

// Builds the colours, fonts and scroll bar style sheet that widgets take their look from. Text and
// number fonts go through one shared builder and differ only in the first family tried; caption
// and field label fonts start from the text font and add letter spacing. Icon fonts are built
// apart from it and name no fallback family. Nothing is cached: each call returns a new value the
// caller may change freely.
QColor withAlpha(QRgb value, double opacity) {
    QColor colour = rgb(value);
    colour.setAlphaF(static_cast<float>(opacity));
    return colour;
}

namespace {

QFont family(const QString& first, int pixelSize, Weight weight) {
    QFont font;
    font.setFamilies({first, QStringLiteral("Inter"), QStringLiteral("Arial"), QStringLiteral("Helvetica")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    // The cast holds because Weight uses the same numbers as Qt 6's QFont::Weight, 400 to 700.
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

}  // namespace

QFont textFont(int pixelSize, Weight weight) { return family(fonts::text(), pixelSize, weight); }

QFont numberFont(int pixelSize, Weight weight) { return family(fonts::tabular(), pixelSize, weight); }

QFont captionFont(double spacingEm) {
    QFont font = textFont(9, Weight::Bold);
    // AbsoluteSpacing counts in pixels, so the em factor is multiplied by the font's 9 px: the
    // default 0.14 gives 1.26 px. Change both nines together.
    font.setLetterSpacing(QFont::AbsoluteSpacing, 9 * spacingEm);
    font.setCapitalization(QFont::AllUppercase);
    return font;
}

QFont fieldLabelFont() {
    QFont font = textFont(12, Weight::Regular);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    return font;
}

QFont iconFont(int pixelSize, IconStyle style) {
    QFont font;
    switch (style) {
    case IconStyle::Outlined: font.setFamily(fonts::symbols()); break;
    case IconStyle::Filled: font.setFamily(fonts::symbolsFilled()); break;
    case IconStyle::Light: font.setFamily(fonts::symbolsLight()); break;
    }
    font.setPixelSize(pixelSize);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QString scrollAreaStyleSheet() {
    const auto hex = [](QRgb value) { return rgb(value).name(); };
    // Each arg() fills the lowest marker left, so the calls must keep this order; %1 is filled in
    // both places at once. The handle's 2 px border has the track's colour, which leaves 6 px of
    // the 10 px bar visible as thumb.
    return QStringLiteral(
               "QScrollArea { background: transparent; border: none; }"
               "QScrollBar:vertical { background: %1; width: %2px; margin: 0; border: none; }"
               "QScrollBar::handle:vertical { background: %3; border: 2px solid %1; border-radius: 5px;"
               " min-height: 24px; }"
               "QScrollBar::handle:vertical:hover { background: %4; }"
               "QScrollBar::add-line, QScrollBar::sub-line { height: 0; width: 0; }"
               "QScrollBar::add-page, QScrollBar::sub-page { background: none; }")
        .arg(hex(colour::scrollTrack))
        .arg(size::scrollBar)
        .arg(hex(colour::scrollThumb), hex(colour::scrollThumbHover));
}

}  // namespace korvani::theme
