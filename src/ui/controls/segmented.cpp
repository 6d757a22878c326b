// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "ui/controls/segmented.h"

#include "ui/controls/accessibility.h"
#include "ui/controls/music_sign.h"
#include "ui/model/focus_rules.h"
#include "ui/theme/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>

namespace korvani {

namespace {

// Builds a row of joined toggle buttons inside one painted frame. The constructor makes a button
// per label and turns its click into one signal carrying that button's index. A click marks
// nothing as pressed by itself; that takes a call to setPressed, which stores the index and writes
// the state into each button's accessibility state. The buttons read the same state back when they
// paint, so the picture and what assistive technology is told come from one place.
constexpr int kFrameHeight = 32;
constexpr int kPadding = 3;
// Fills the frame between its paddings: 32 - 2 * 3 = 26 px.
constexpr int kButtonHeight = kFrameHeight - 2 * kPadding;

class SegmentButton : public QAbstractButton {
public:
    SegmentButton(const QString& text, int minWidth, int textPixelSize, QWidget* parent)
        : QAbstractButton(parent), minWidth_(minWidth), textPixelSize_(textPixelSize) {
        accessibility::setRole(this, QAccessible::Button);
        setText(text);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(focusPolicyFor(FocusRole::Button));
        setAttribute(Qt::WA_Hover);
        setProperty("kvnRadius", 4);
        setFixedHeight(kButtonHeight);
    }

    QSize sizeHint() const override {
        const QFontMetrics metrics(font());
        // With a minimum of 34, a 12 px label needs 12 + 14 = 26 and stays at 34, while a 30 px
        // label widens the button to 44.
        return {std::max(minWidth_, metrics.horizontalAdvance(text()) + 14), kButtonHeight};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        using namespace theme;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Dimmed with its frame: a disabled ½ or ×2 must not read as available.
        if (!isEnabled()) painter.setOpacity(size::disabledButtonOpacity);
        const bool pressed = accessibility::state(this, accessibility::State::Pressed);
        // Half a pixel in from each edge, so the 1 px outline falls on whole pixels and is neither
        // blurred nor cut off.
        QRectF face = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        if (isDown()) face.translate(0, 1);
        if (pressed) {
            painter.setPen(QPen(rgb(colour::pressedBorder), 1));
            painter.setBrush(rgb(colour::pressedBackground));
            painter.drawRoundedRect(face, 4, 4);
            painter.setPen(QPen(rgb(colour::pressedRing), 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(face.adjusted(1, 1, -1, -1), 3, 3);
        } else if (underMouse() && isEnabled()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(rgb(colour::controlSurfaceHover));
            painter.drawRoundedRect(face, 4, 4);
        }
        const QColor ink = rgb(pressed ? colour::pressedText : underMouse() ? colour::controlTextHover : colour::toggleText);
        // True means the label is already painted as a sign, so the plain text must not be drawn
        // over it.
        if (paintMusicSign(painter, face, text(), textPixelSize_, ink)) return;
        painter.setFont(textFont(textPixelSize_, Weight::Bold));
        painter.setPen(ink);
        painter.drawText(face, Qt::AlignCenter, text());
    }

private:
    int minWidth_;
    int textPixelSize_;
};

}  // namespace

Segmented::Segmented(const QStringList& labels, int minWidth, int textPixelSize, QWidget* parent) : QWidget(parent) {
    accessibility::setRole(this, QAccessible::Grouping);
    setFixedHeight(kFrameHeight);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    layout->setSpacing(2);
    for (int i = 0; i < labels.size(); ++i) {
        auto* button = new SegmentButton(labels[i], minWidth, textPixelSize, this);
        // sizeHint measures with font(), while paintEvent picks its font itself; both must be the
        // same one or the width won't fit the label.
        button->setFont(theme::textFont(textPixelSize, theme::Weight::Bold));
        layout->addWidget(button);
        buttons_.push_back(button);
        connect(button, &QAbstractButton::clicked, this, [this, i] { emit clicked(i); });
    }
}

// An index that matches no button, such as -1, clears them all. It emits no signal, so a handler
// of clicked can call it without starting a loop.
void Segmented::setPressed(int index) {
    pressed_ = index;
    for (int i = 0; i < count(); ++i) {
        accessibility::setState(buttons_[static_cast<std::size_t>(i)], accessibility::State::Pressed, i == index);
        buttons_[static_cast<std::size_t>(i)]->update();
    }
}

void Segmented::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) update();
    QWidget::changeEvent(event);
}

void Segmented::paintEvent(QPaintEvent*) {
    using namespace theme;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) painter.setOpacity(size::disabledButtonOpacity);
    painter.setPen(QPen(rgb(colour::controlBorder), 1));
    painter.setBrush(rgb(colour::controlSurface));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
}

}  // namespace korvani
