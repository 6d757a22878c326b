// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "ui/window/frame_bars.h"

#include "ui/controls/button.h"
#include "ui/controls/icon.h"
#include "ui/controls/widgets.h"
#include "ui/i18n/shown_text.h"
#include "ui/theme/theme.h"
#include "ui/window/window_texts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace korvani {

namespace {

// The product icon: the brand image compiled into the program, or a drawn stand-in.
class ProductIcon : public QWidget {
public:
    // The image is loaded once here and kept, so painting only scales it to the widget.
    explicit ProductIcon(QWidget* parent) : QWidget(parent) {
        setFixedSize(theme::size::productIcon, theme::size::productIcon);
        setAccessibleName(shown(texts::productName()));
        image_ = QPixmap(QStringLiteral(":/brand/org.korvani.kvn-128.png"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        using namespace theme;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // A pixmap that could not be loaded is null; the drawn tile below is then used instead.
        if (!image_.isNull()) {
            painter.drawPixmap(rect(), image_);
            return;
        }
        painter.setPen(QPen(rgb(colour::controlBorder), 1));
        painter.setBrush(rgb(colour::windowBackground));
        // The half-pixel inset centres the 1 px outline on pixels, which keeps it sharp and inside
        // the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        paintIcon(painter, rect(), QStringLiteral("graphic_eq"), 22, rgb(colour::accent));
    }

private:
    QPixmap image_;
};

// The 6 px lime dot with its soft glow.
class StatusDot : public QWidget {
public:
    explicit StatusDot(QWidget* parent) : QWidget(parent) { setFixedSize(14, 14); }

protected:
    void paintEvent(QPaintEvent*) override {
        using namespace theme;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // Taken from a QRectF, the centre of 14 × 14 is (7, 7); QRect's integer centre would be
        // (6, 6) and shift the dot.
        const QPointF centre = QRectF(rect()).center();
        // Drawn from the largest ring inwards, so the translucent layers add up towards the dot.
        // For a 6 px dot the radii are 6.9, 5.6 and 4.3 with alphas 0.08, 0.16 and 0.24; the
        // outermost just fits the 7 px half width.
        for (int ring = 3; ring >= 1; --ring) {
            painter.setBrush(withAlpha(colour::accent, 0.08 * (4 - ring)));
            painter.drawEllipse(centre, size::statusDot / 2.0 + ring * 1.3, size::statusDot / 2.0 + ring * 1.3);
        }
        painter.setBrush(rgb(colour::accent));
        painter.drawEllipse(centre, size::statusDot / 2.0, size::statusDot / 2.0);
    }
};

}  // namespace

// Three grid columns carry the left group, the product mark and the About button. No click is
// connected here; the owner reaches the button through aboutButton().
HeaderBar::HeaderBar(QWidget* parent) : QWidget(parent) {
    using namespace theme;
    setObjectName(QStringLiteral("header"));
    setFixedHeight(size::headerBar);
    setBackground(this, colour::headerAndSidebar);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(size::headerPadding, 0, size::headerPadding, 0);
    grid->setHorizontalSpacing(size::headerGap);

    auto* left = new QHBoxLayout;
    left->setSpacing(12);
    left->addWidget(new ProductIcon(this));
    auto* divider = new Divider(Qt::Vertical, colour::dividerHeader, this);
    divider->setFixedHeight(22);
    left->addWidget(divider);
    left->addWidget(makeLabel(shown(texts::editionCaps()), captionFont(0.2), colour::muted));
    left->addStretch(1);

    auto* centre = new QHBoxLayout;
    centre->setSpacing(8);
    centre->addWidget(new IconGlyph(QStringLiteral("graphic_eq"), 20, colour::accent, this));
    centre->addWidget(makeLabel(shown(texts::productCaps()), captionFont(0.2), colour::text));

    auto* right = new QHBoxLayout;
    right->addStretch(1);
    // The button has an icon and no text, so the tooltip and the accessible name are what tell
    // people its purpose.
    about_ = new Button(Button::Kind::Icon, QStringLiteral("info"), QString(), this);
    about_->setObjectName(QStringLiteral("about-button"));
    about_->setExtent(size::aboutButton);
    about_->setToolTip(shown(texts::aboutAndLicences()));
    about_->setAccessibleName(shown(texts::aboutAndLicences()));
    right->addWidget(about_);

    grid->addLayout(left, 0, 0);
    grid->addLayout(centre, 0, 1);
    grid->addLayout(right, 0, 2);
    grid->setColumnMinimumWidth(0, size::headerLeftMin);
    grid->setColumnMinimumWidth(2, size::headerRightMin);
    // The outer columns share spare width equally and the middle one has no stretch, which holds
    // the mark near the centre although the left group is wider than the button.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);
}

void HeaderBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Pixel rows count from 0, so the last one is height() - 1: row 57 in a bar of 58 px.
    painter.fillRect(0, height() - 1, width(), 1, theme::rgb(theme::colour::dividerHeader));
}

void StatusBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(0, 0, width(), 1, theme::rgb(theme::colour::dividerStatusBar));
}

StatusBar::StatusBar(const QString& version, QWidget* parent) : QWidget(parent) {
    using namespace theme;
    setObjectName(QStringLiteral("statusbar"));
    setFixedHeight(size::statusBar);
    setBackground(this, colour::statusBar);
    auto* layout = new QHBoxLayout(this);
    // The margins differ because the dot's widget is 14 px wide around a 6 px dot: the dot starts
    // 4 px in, and 14 + 4 equals the 18 px at the right.
    layout->setContentsMargins(14, 0, 18, 0);
    layout->setSpacing(8);
    layout->addWidget(new StatusDot(this));
    layout->addWidget(makeLabel(shown(texts::localProcessing()), captionFont(0.14), colour::statusBarLocal));
    layout->addSpacing(6);
    layout->addWidget(makeLabel(shown(texts::audioStaysOnDevice()), textFont(11), colour::statusBarText));
    // Takes all spare width and so pushes the version to the right edge.
    layout->addStretch(1);
    layout->addWidget(makeLabel(shown(texts::versionLine(version)), captionFont(0.14), colour::statusBarVersion));
}

}  // namespace korvani
