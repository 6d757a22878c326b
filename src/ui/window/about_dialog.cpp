// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "ui/window/about_dialog.h"

#include "session/about.h"
#include "ui/controls/accessibility.h"
#include "ui/controls/button.h"
#include "ui/controls/frames.h"
#include "ui/controls/widgets.h"
#include "ui/i18n/language.h"
#include "ui/i18n/shown_text.h"
#include "ui/theme/theme.h"
#include "ui/window/window_texts.h"

#include <QEvent>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace korvani {

namespace {

// Lays a dimmed sheet over its parent window with a card in the middle that credits libraries,
// lists the shipped components and opens licence texts on request. The constructor makes the
// widgets once and leaves the sheet hidden; a click on a licence link reads a built-in resource
// into the text box at the foot of the card. place() is the shared geometry step, run at
// construction, on showing, after a licence is loaded and from the event filter. The close button
// only emits closeRequested(), so a listener has to do the hiding.
constexpr int kCardWidth = 560;

// The caller must add the returned layout to another layout, which then owns it. The names take
// all the stretch and wrap, so a long list grows downwards instead of pressing on the card's fixed
// width.
QHBoxLayout* creditsLine(const QString& group, const QString& names) {
    using namespace theme;
    auto* line = new QHBoxLayout;
    line->setSpacing(0);
    line->addWidget(makeLabel(group, textFont(12, Weight::SemiBold), colour::controlTextHover));
    auto* value = makeLabel(names, textFont(12), colour::secondary);
    value->setWordWrap(true);
    line->addWidget(value, 1);
    return line;
}

}  // namespace

// `window` must not be null: it is the parent that place() measures and the object whose resizes
// are watched.
AboutDialog::AboutDialog(QWidget* window, const QString& language) : QWidget(window) {
    using namespace theme;
    accessibility::setRole(this, QAccessible::Dialog);
    setObjectName(QStringLiteral("about-modal"));
    setAccessibleName(shown(texts::aboutAndLicences()));
    // A child made before its window is shown would appear together with it; the explicit hide
    // keeps the dialog closed until show() is called.
    hide();

    card_ = new CardFrame(theme::colour::headerAndSidebar, theme::colour::controlBorder, 12, this);
    card_->setFixedWidth(kCardWidth);
    auto* layout = new QVBoxLayout(card_);
    layout->setContentsMargins(26, 22, 22, 24);
    layout->setSpacing(0);

    auto* top = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->setSpacing(6);
    titles->addWidget(makeLabel(shown(texts::productCaps()), captionFont(0.2), colour::caption));
    titles->addWidget(makeLabel(shown(texts::aboutAndLicences()), textFont(20, Weight::SemiBold), colour::text));
    top->addLayout(titles, 1);
    close_ = new Button(Button::Kind::Icon, QStringLiteral("close"), QString(), card_);
    close_->setObjectName(QStringLiteral("about-close"));
    close_->setAccessibleName(shown(texts::closeAbout()));
    top->addWidget(close_, 0, Qt::AlignTop);
    layout->addLayout(top);
    layout->addSpacing(16);
    connect(close_, &QAbstractButton::clicked, this, &AboutDialog::closeRequested);

    auto* text = makeLabel(shown(texts::aboutText()), textFont(14), colour::text);
    text->setWordWrap(true);
    layout->addWidget(text);
    layout->addSpacing(14);
    layout->addLayout(creditsLine(shown(texts::creditsAnalysis()), QStringLiteral("Essentia (AGPL-3.0), libKeyFinder (GPL-3.0)")));
    layout->addSpacing(4);
    layout->addLayout(creditsLine(shown(texts::creditsZip()), QStringLiteral("zlib (Zlib)")));
    layout->addSpacing(4);
    layout->addLayout(creditsLine(shown(texts::creditsMetadata()), QStringLiteral("FFmpeg (LGPL-2.1-or-later)")));
    layout->addSpacing(10);

    // Everything the program ships, as a user would name it, with what it does here and its
    // licence, in the window's language.
    auto* shipped = new QWidget(card_);
    shipped->setObjectName(QStringLiteral("about-shipped"));
    auto* grid = new QGridLayout(shipped);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(3);
    // Only the description column stretches, so the name column stays as wide as its longest name.
    grid->setColumnStretch(1, 1);
    int row = 0;
    for (const ShippedComponent& component : shippedComponents()) {
        // Any language other than German falls back to the default role text.
        const QString role = QString::fromUtf8(language == kGerman ? component.roleDe : component.role);
        auto* name = makeLabel(QString::fromUtf8(component.name), textFont(11, Weight::SemiBold), colour::secondary);
        // The two-argument arg() fills both markers in one pass, so a "%2" inside a role text
        // would not be replaced by the licence.
        auto* what = makeLabel(QStringLiteral("%1 · %2").arg(role, QString::fromUtf8(component.licence)), textFont(11),
                               colour::caption);
        what->setWordWrap(true);
        // Top alignment keeps the name beside the first line of a description that wraps.
        grid->addWidget(name, row, 0, Qt::AlignTop);
        grid->addWidget(what, row, 1);
        ++row;
    }
    layout->addWidget(shipped);
    layout->addSpacing(14);

    auto* links = new QHBoxLayout;
    links->setSpacing(16);
    const struct {
        QString label;
        const char* resource;
    } kLinks[] = {
        {shown(texts::essentiaLicence()), ":/licences/essentia.copyright"},
        {shown(texts::keyFinderLicence()), ":/licences/libkeyfinder.copyright"},
        {shown(texts::zipWriterLicence()), ":/licences/zlib.copyright"},
        {shown(texts::metadataLicences()), ":/licences/ffmpeg.copyright"},
    };
    for (const auto& link : kLinks) {
        auto* button = new Button(Button::Kind::Link, QString(), link.label, card_);
        button->setTextPixelSize(12);
        button->setProperty("kvnRadius", 3);
        // The handler captures its own copy of the path, because kLinks and the loop variable are
        // gone by the time a link is clicked.
        const QString resource = QString::fromLatin1(link.resource);
        connect(button, &QAbstractButton::clicked, this, [this, resource] { showLicence(resource); });
        links->addWidget(button);
    }
    links->addStretch(1);
    layout->addLayout(links);

    licence_ = new QPlainTextEdit(card_);
    licence_->setObjectName(QStringLiteral("about-licence"));
    licence_->setReadOnly(true);
    licence_->setFont(numberFont(11));
    // With a fixed height, a long licence scrolls inside the box and adds the same 220 pixels to
    // the card as a short one.
    licence_->setFixedHeight(220);
    licence_->setFrameShape(QFrame::NoFrame);
    licence_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; color: %2; border: 1px solid %3;"
                                           " border-radius: 6px; padding: 6px; }")
                                .arg(rgb(colour::windowBackground).name(), rgb(colour::secondary).name(),
                                     rgb(colour::cardBorder).name()));
    // Hidden widgets take no room in a layout, so the card starts at its short height. The spacer
    // added next is separate and stays.
    licence_->hide();
    layout->addSpacing(12);
    layout->addWidget(licence_);

    // A child is not told when its parent is resized, so the dialog listens to the window's events
    // itself.
    window->installEventFilter(this);
    // Wrapped lines learn their height only once their fonts and texts are final; the card is
    // placed again whenever its layout asks for it, so it never opens with a line cut off.
    card_->installEventFilter(this);
    place();  // made while the window is shown: place it now
}

// The order matters: the dialog takes the window's size first, then the card its own, and the
// centring reads both. In a 1000 by 700 window, a card of 560 by 400 lands at (220, 150). The
// lower limit of 24 keeps the heading and close button in view when the card is nearly as tall as
// the window.
void AboutDialog::place() {
    setGeometry(parentWidget()->rect());
    card_->adjustSize();
    card_->move((width() - card_->width()) / 2, std::max(24, (height() - card_->height()) / 2));
}

// isVisibleTo() asks whether the box would show if the card did, so an open licence still counts
// while the whole dialog is hidden.
QString AboutDialog::shownLicence() const { return licence_->isVisibleTo(card_) ? licence_->toPlainText() : QString(); }

// A resource that cannot be opened empties and hides the box, so the previous licence does not
// stay under a newly clicked link. Opening one makes the card 220 taller: at 400 in a 700 high
// window it moves from y 150 to 40.
void AboutDialog::showLicence(const QString& resource) {
    QFile file(resource);
    const bool opened = file.open(QIODevice::ReadOnly);
    licence_->setPlainText(opened ? QString::fromUtf8(file.readAll()) : QString());
    licence_->setVisible(opened);
    place();
}

bool AboutDialog::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == parentWidget() && event->type() == QEvent::Resize) ||
        (watched == card_ && event->type() == QEvent::LayoutRequest))
        place();
    // The event is only observed; returning true would keep the window and the card from handling
    // it themselves.
    return false;
}

// Fonts and styles may be settled only at the first showing, so the card is measured again here.
void AboutDialog::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    place();
}

// Black at alpha 150 of 255 darkens what lies behind by about 59 percent. The card is a child,
// painted afterwards, and keeps its full colours.
void AboutDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 150));
}

}  // namespace korvani
