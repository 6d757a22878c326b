// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "ui/controls/notice.h"

#include "ui/controls/accessibility.h"
#include "ui/theme/theme.h"

#include <QAccessible>
#include <QEvent>
#include <QFontMetricsF>

#include <cmath>
#include <QPainter>
#include <QPainterPath>

namespace korvani {

namespace {

// Shows a short message on a card near the bottom of the window and takes it away again.
// `showNotice` starts the stay timer and the fade in; the timer starts the fade out, whose end
// hides the widget. `shown_` runs from 0 to 1 and drives both the opacity and the slide, so each
// animation step places and repaints the card. `showing_` holds the direction: true from
// `showNotice` until `fadeOut`.
constexpr int kPaddingX = 18;
constexpr int kPaddingY = 11;
constexpr int kShadow = 40;  // room for the soft shadow around the card
constexpr int kShadowDrop = 8;

QFont noticeFont() { return theme::textFont(14, theme::Weight::Medium); }

}  // namespace

Notice::Notice(QWidget* window, std::chrono::milliseconds stay) : QWidget(window) {
    setObjectName(QStringLiteral("toast"));
    // The widget is larger than its card, so without this the shadow margin would also swallow
    // clicks meant for the controls below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    accessibility::setRole(this, QAccessible::StatusBar);
    stayTimer_.setSingleShot(true);
    stayTimer_.setInterval(stay);
    connect(&stayTimer_, &QTimer::timeout, this, &Notice::fadeOut);
    fade_.setDuration(static_cast<int>(kFade.count()));
    fade_.setEasingCurve(QEasingCurve::OutCubic);
    connect(&fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        shown_ = value.toDouble();
        place();
        update();
    });
    connect(&fade_, &QVariantAnimation::finished, this, [this] {
        // The end of a fade in arrives here too, and then the notice must stay.
        if (!showing_) hide();
    });
    window->installEventFilter(this);
    hide();
}

void Notice::showNotice(const QString& text) {
    text_ = text;
    setAccessibleName(text);
    // A notice already fully in only gets its new text and a fresh stay. One caught part way, say
    // at 0.4 while fading out, fades in from 0.4 without a jump.
    const bool wasIn = showing_ && shown_ >= 1.0;
    showing_ = true;
    // Restarts a running timer, so a second text gets the full stay.
    stayTimer_.start();
    if (!wasIn) {
        fade_.stop();
        fade_.setStartValue(shown_);
        fade_.setEndValue(1.0);
        fade_.start();
    }
    place();
    show();
    raise();
    update();
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

void Notice::fadeOut() {
    // Must be false before the fade ends, or the finished handler would leave an invisible widget
    // in place.
    showing_ = false;
    fade_.stop();
    fade_.setStartValue(shown_);
    fade_.setEndValue(0.0);
    fade_.start();
}

bool Notice::eventFilter(QObject* watched, QEvent* event) {
    // Hidden, it needs no place (showNotice places it first); measuring its text would load
    // a font before the window's first frame.
    if (watched == parentWidget() && event->type() == QEvent::Resize && !isHidden()) place();
    return QWidget::eventFilter(watched, event);
}

void Notice::place() {
    const QWidget* window = parentWidget();
    // The exact width, rounded up: rounded down, the painted text would lose its last letters.
    const QFontMetricsF metrics(noticeFont());
    const int maxCard = static_cast<int>(window->width() * 0.9);
    // In a window 1000 px wide the card may take 900 px. A text of 200.3 px gives 201 + 36 + 1 =
    // 238 px, the last being a spare pixel against rounding.
    const int cardWidth = std::min(maxCard, static_cast<int>(std::ceil(metrics.horizontalAdvance(text_))) + 2 * kPaddingX + 1);
    const int cardHeight = static_cast<int>(std::ceil(metrics.height())) + 2 * kPaddingY;
    // At 0.25 the card sits three quarters of the slide below its final place; at 1 it has
    // arrived.
    const int slide = static_cast<int>((1.0 - shown_) * theme::size::noticeSlide);
    const int cardTop = window->height() - theme::size::noticeBottom - cardHeight + slide;
    // The shadow margin added on every side is taken off again in `paintEvent` to find the card,
    // so both must use the same constant. For the 238 px card x is 381 - 40 = 341 and the width
    // 318.
    setGeometry((window->width() - cardWidth) / 2 - kShadow, cardTop - kShadow, cardWidth + 2 * kShadow,
                cardHeight + 2 * kShadow);
}

void Notice::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(shown_);
    const QRectF card = QRectF(rect()).adjusted(kShadow, kShadow, -kShadow, -kShadow);
    const qreal radius = theme::size::noticeRadius;
    // A soft shadow 8 px below, 40 px blur, black at 53 %: stacked rings fading outwards.
    painter.setPen(Qt::NoPen);
    constexpr int kSteps = 14;
    for (int i = kSteps; i >= 1; --i) {
        // Runs from 20 px for the outermost ring to about 1.4 px for the innermost. With the 8 px
        // drop the shadow reaches 28 px below the card, inside the 40 px margin.
        const qreal grow = kShadow * i / static_cast<qreal>(kSteps) * 0.5;
        QColor shade(0, 0, 0);
        // The outermost ring has an alpha of about 0.006, the innermost about 0.08; as the rings
        // overlap, the shadow darkens towards the card.
        shade.setAlphaF(static_cast<float>(0.53 * 0.16 * (1.0 - i / static_cast<qreal>(kSteps + 1))));
        painter.setBrush(shade);
        painter.drawRoundedRect(card.adjusted(-grow, -grow + kShadowDrop, grow, grow + kShadowDrop), radius + grow,
                                radius + grow);
    }
    painter.setBrush(theme::rgb(theme::colour::noticeBackground));
    painter.drawRoundedRect(card, radius, radius);
    painter.setPen(theme::rgb(theme::colour::noticeText));
    painter.setFont(noticeFont());
    const QFontMetricsF metrics(noticeFont());
    // Shortens the text only when the card was capped at 90 % of the window's width.
    painter.drawText(card.adjusted(kPaddingX, 0, -kPaddingX, 0), Qt::AlignCenter,
                     metrics.elidedText(text_, Qt::ElideRight, card.width() - 2 * kPaddingX));
}

}  // namespace korvani
