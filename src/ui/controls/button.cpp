// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "ui/controls/button.h"

#include "ui/controls/accessibility.h"
#include "ui/controls/icon.h"
#include "ui/model/focus_rules.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace korvani {

namespace {

// Measures and paints the four kinds of button without a style. `sizeHint` and `paintEvent` use
// the same fonts, icon size and gaps, so a change to one must be made in the other or texts get
// cut. Setters that change the size also tell the layout, the others just repaint. Hover, down,
// checked and the accessible Pressed state are not stored here but read afresh at each paint.
constexpr int kIconTextGap = 7;
constexpr int kSidePadding = 14;

}  // namespace

Button::Button(Kind kind, const QString& icon, const QString& text, QWidget* parent)
    : QAbstractButton(parent), kind_(kind), icon_(icon) {
    accessibility::setRole(this, kind == Kind::Link ? QAccessible::Link : QAccessible::Button);
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(focusPolicyFor(FocusRole::Button));
    setAttribute(Qt::WA_Hover);
    if (kind_ == Kind::Icon) {
        extent_ = theme::size::iconButton;
        iconPixelSize_ = 18;
    }
    // An icon button is fixed both ways; a text button keeps its height but may be given more
    // width, which `paintEvent` handles by centring the content.
    setSizePolicy(kind_ == Kind::Icon ? QSizePolicy::Fixed : QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void Button::setIconName(const QString& icon) {
    if (icon == icon_) return;
    icon_ = icon;
    update();
}

void Button::setTextPixelSize(int pixelSize) {
    textPixelSize_ = pixelSize;
    // The text size changes the width in `sizeHint`, so the layout has to ask again; a repaint
    // alone would keep the old width.
    updateGeometry();
    update();
}

void Button::setIconPixelSize(int pixelSize) {
    iconPixelSize_ = pixelSize;
    update();
}

void Button::setExtent(int pixels) {
    extent_ = pixels;
    updateGeometry();
}

QSize Button::sizeHint() const {
    if (kind_ == Kind::Icon) return {extent_, extent_};
    if (kind_ == Kind::Link) {
        const QFontMetrics metrics(theme::textFont(textPixelSize_, theme::Weight::Medium));
        return {metrics.horizontalAdvance(text()) + 2, metrics.height() + 4};
    }
    const QFontMetrics metrics(theme::textFont(textPixelSize_, theme::Weight::SemiBold));
    // A text 80 px wide with an 18 px icon gives 2 * 14 + 80 + 18 + 7 = 133 px; without the icon,
    // 108 px.
    int width = 2 * kSidePadding + metrics.horizontalAdvance(text());
    if (!icon_.isEmpty()) width += iconPixelSize_ + kIconTextGap;
    return {width, extent_};
}

void Button::enterEvent(QEnterEvent* event) {
    update();
    QAbstractButton::enterEvent(event);
}

void Button::leaveEvent(QEvent* event) {
    update();
    QAbstractButton::leaveEvent(event);
}

void Button::paintEvent(QPaintEvent*) {
    using namespace theme;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) painter.setOpacity(size::disabledButtonOpacity);
    // A disabled button shows no hover colours even with the mouse over it.
    const bool hover = isEnabled() && underMouse();
    // Half a pixel inwards puts the middle of the 1 px border on pixel centres, so it is drawn
    // sharp and stays inside the widget.
    QRectF face = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (isDown()) face.translate(0, 1);

    if (kind_ == Kind::Link) {
        QFont font = textFont(textPixelSize_, Weight::Medium);
        font.setUnderline(hover);
        painter.setFont(font);
        painter.setPen(rgb(hover ? colour::accent : colour::pressedText));
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, text());
        // A link has no face, so it is done before any fill or border is chosen.
        return;
    }
    QColor fill, border, ink;
    switch (kind_) {
    case Kind::Link:
    case Kind::Primary:
        fill = rgb(colour::accent);
        if (hover) fill = fill.lighter(112);
        border = fill;
        ink = rgb(colour::onAccent);
        break;
    case Kind::Secondary:
    case Kind::Icon:
        fill = rgb(hover ? colour::controlSurfaceHover : colour::controlSurface);
        border = rgb(hover ? colour::controlBorderHover : colour::controlBorder);
        ink = rgb(hover ? colour::controlTextHover : colour::controlText);
        // Comes after the hover colours and replaces them, so a pressed or checked button looks
        // the same with or without the mouse.
        if (accessibility::state(this, accessibility::State::Pressed) || isChecked()) {
            fill = rgb(colour::pressedBackground);
            border = rgb(colour::pressedBorder);
            ink = rgb(colour::pressedText);
        }
        break;
    }
    const qreal radius = kind_ == Kind::Icon ? size::iconButtonRadius : size::buttonRadius;
    painter.setPen(QPen(border, 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(face, radius, radius);

    if (kind_ == Kind::Icon) {
        paintIcon(painter, face, icon_, iconPixelSize_, ink);
        return;
    }
    const QFont font = textFont(textPixelSize_, Weight::SemiBold);
    const QFontMetrics metrics(font);
    const int textWidth = metrics.horizontalAdvance(text());
    const int contentWidth = textWidth + (icon_.isEmpty() ? 0 : iconPixelSize_ + kIconTextGap);
    // In the 133 px example the face runs from 0.5 to 132.5 with its centre at 66.5; the content
    // is 105 px wide, so x is 14, just the side padding.
    qreal x = face.center().x() - contentWidth / 2.0;
    if (!icon_.isEmpty()) {
        paintIcon(painter, QRectF(x, face.center().y() - iconPixelSize_ / 2.0, iconPixelSize_, iconPixelSize_), icon_,
                  iconPixelSize_, ink);
        x += iconPixelSize_ + kIconTextGap;
    }
    painter.setFont(font);
    painter.setPen(ink);
    // Elides only when the button is narrower than its hint. In the example x is now 39, which
    // leaves 132.5 - 39 - 4, cut to 89 px, for a text of 80 px.
    const QString shown = metrics.elidedText(text(), Qt::ElideRight, static_cast<int>(face.right() - x - 4));
    painter.drawText(QRectF(x, face.top(), face.right() - x, face.height()), Qt::AlignVCenter | Qt::AlignLeft, shown);
}

}  // namespace korvani
