// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "ui/window/key_details_panel.h"

#include "ui/controls/accessibility.h"
#include "ui/controls/button.h"
#include "ui/controls/popup_manager.h"
#include "ui/controls/select.h"
#include "ui/controls/widgets.h"
#include "ui/i18n/shown_text.h"
#include "ui/model/model_texts.h"
#include "ui/theme/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace korvani {

namespace {

using namespace theme;

// A key shown as a small rounded label; it shows, it does not act.
class KeyChip : public QLabel {
public:
    // The contents margins are the padding between the text and the outline that paintEvent draws
    // around the whole widget.
    KeyChip(const QString& key, QWidget* parent) : QLabel(key, parent) {
        setFont(numberFont(size::keyChipText, Weight::Medium));
        QPalette palette = this->palette();
        palette.setColor(QPalette::WindowText, rgb(colour::controlText));
        setPalette(palette);
        setContentsMargins(size::keyChipPaddingX, size::keyChipPaddingY, size::keyChipPaddingX, size::keyChipPaddingY);
        // Mouse events pass through to the widget beneath, as if the chip were not there.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        {
            // This painter lives in its own block so that it has ended before QLabel opens another
            // on the same widget to draw the text over the background.
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(rgb(colour::controlBorder), 1));
            painter.setBrush(rgb(colour::controlSurface));
            painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), size::keyChipRadius,
                                    size::keyChipRadius);
        }
        QLabel::paintEvent(event);
    }
};

}  // namespace

// Builds the frame with its groups still empty and stays hidden; show(details) fills it, and the
// popup manager is what opens it.
KeyDetailsPanel::KeyDetailsPanel(QWidget* window) : PopupFrame(window) {
    accessibility::setRole(this, QAccessible::Dialog);
    setObjectName(QStringLiteral("key-more"));
    setAccessibleName(shown(texts::closestKeysTip()));
    auto* layout = new QVBoxLayout(this);
    const int pad = size::keyDetailsPadding;
    layout->setContentsMargins(pad, pad, pad, pad);
    layout->setSpacing(size::keyDetailsGroupGap);
    next_ = makeGroup("key-next", shown(texts::closest()));
    harmonic_ = makeGroup("key-harmonic", shown(texts::harmonic()));
    layout->addWidget(next_.box);
    layout->addWidget(harmonic_.box);
    // A modulating track: each section's key with its time range, one line each.
    sections_ = new QWidget(this);
    sections_->setObjectName(QStringLiteral("key-sections"));
    auto* sectionsLayout = new QVBoxLayout(sections_);
    sectionsLayout->setContentsMargins(0, 0, 0, 0);
    sectionsLayout->setSpacing(3);
    sectionsLayout->addWidget(makeLabel(shown(texts::keyBySection()), fieldLabelFont(), colour::caption));
    sections_->hide();
    layout->addWidget(sections_);
    notes_ = makeLabel(QString(), textFont(11), colour::secondary);
    notes_->setObjectName(QStringLiteral("key-notes"));
    notes_->setWordWrap(true);
    layout->addWidget(notes_);
    // With the width fixed, a later adjustSize() changes only the height.
    setFixedWidth(size::keyDetailsWidth);
    hide();
}

KeyDetailsPanel::Group KeyDetailsPanel::makeGroup(const char* name, const QString& title) {
    auto* box = new QWidget(this);
    box->setObjectName(QString::fromLatin1(name));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(7);
    layout->addWidget(makeLabel(title, fieldLabelFont(), colour::caption));
    auto* row = new QWidget(box);
    auto* chips = new QHBoxLayout(row);
    chips->setContentsMargins(0, 0, 0, 0);
    chips->setSpacing(size::keyChipGap);
    // The stretch stays the last item of the row and keeps the chips to the left.
    chips->addStretch(1);
    layout->addWidget(row);
    return {box, row};
}

// Compares the texts of the chips in the row with `keys` and replaces them all on any difference,
// order included. An empty list hides the whole group with its title. The local `shown` hides the
// function of that name here.
void KeyDetailsPanel::fill(const Group& group, const QStringList& keys) {
    auto* layout = static_cast<QHBoxLayout*>(group.row->layout());
    // Rebuilt only when the keys changed: a refresh runs on every edit. The row holds only chips.
    QStringList shown;
    for (const QLabel* chip : group.row->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) shown << chip->text();
    if (shown == keys) {
        group.box->setVisible(!keys.isEmpty());
        return;
    }
    qDeleteAll(group.row->findChildren<QLabel*>(Qt::FindDirectChildrenOnly));
    // Inserting at i puts each chip before the trailing stretch: three keys take places 0 to 2 and
    // the stretch moves to 3.
    for (qsizetype i = 0; i < keys.size(); ++i) layout->insertWidget(static_cast<int>(i), new KeyChip(keys[i], group.row));
    group.box->setVisible(!keys.isEmpty());
}

// Updates the contents only and does not make the panel visible, unlike the QWidget::show() it
// hides. Each part without content is hidden, so the size is adjusted last, once that is settled.
void KeyDetailsPanel::show(const KeyDetails& details) {
    fill(next_, details.next);
    fill(harmonic_, details.harmonic);
    if (details.sections != sectionsShown_) {
        const QList<QLabel*> lines = sections_->findChildren<QLabel*>(QStringLiteral("key-section"));
        // Deleted at once rather than later, so the old lines have left the layout and are not
        // found by name beside the new ones.
        qDeleteAll(lines);
        for (const QString& line : details.sections) {
            QLabel* label = makeLabel(line, numberFont(12), colour::controlText);
            label->setObjectName(QStringLiteral("key-section"));
            label->setParent(sections_);
            sections_->layout()->addWidget(label);
        }
        sectionsShown_ = details.sections;
    }
    sections_->setVisible(!details.sections.isEmpty());
    if (notes_->text() != details.notes) notes_->setText(details.notes);
    notes_->setVisible(!details.notes.isEmpty());
    adjustSize();
}

// Any name other than "key-next" gives the harmonic group.
QStringList KeyDetailsPanel::chips(const char* group) const {
    const Group& g = qstrcmp(group, "key-next") == 0 ? next_ : harmonic_;
    QStringList keys;
    for (const QLabel* chip : g.row->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) keys << chip->text();
    return keys;
}

QStringList KeyDetailsPanel::sectionLines() const {
    QStringList lines;
    for (const QLabel* line : sections_->findChildren<QLabel*>(QStringLiteral("key-section"))) lines << line->text();
    return lines;
}

// The card owns both this object and the button. Without a popup manager the button still appears,
// but toggle() does nothing.
KeyDetailsPopover::KeyDetailsPopover(Select* select, PopupManager* popups, QWidget* card)
    : QObject(card), select_(select), popups_(popups) {
    button_ = new Button(Button::Kind::Icon, QStringLiteral("info"), QString(), card);
    button_->setObjectName(QStringLiteral("key-info"));
    button_->setExtent(size::keyInfoButton);
    button_->setIconPixelSize(size::keyInfoIcon);
    button_->setToolTip(shown(texts::closestKeysTip()));
    button_->setAccessibleName(shown(texts::closestKeysTip()));
    accessibility::setState(button_, accessibility::State::HasPopup, true);
    accessibility::setState(button_, accessibility::State::Expanded, false);
    button_->resize(button_->sizeHint());
    button_->raise();  // over the trigger, which was made first
    button_->hide();
    // It sits over the trigger's free room, just after the key name.
    select_->setTrailingRoom(size::keyInfoGap + size::keyInfoButton);
    // This filter stays for the life of the popover, unlike those that watch() adds and removes.
    select_->installEventFilter(this);
    connect(button_, &QAbstractButton::clicked, this, &KeyDetailsPopover::toggle);
    if (popups_ != nullptr) connect(popups_, &PopupManager::closed, this, &KeyDetailsPopover::onClosed);
}

bool KeyDetailsPopover::isOpen() const { return panel_ != nullptr && popups_ != nullptr && popups_->isOpen(panel_); }

// Keeps the details even while the panel is closed, so that toggle() can fill it later. An open
// panel is refreshed and placed again, as its size may have changed; without content it is closed
// before its button disappears.
void KeyDetailsPopover::show(const KeyDetails& details) {
    details_ = details;
    if (!details.hasContent()) {
        if (isOpen()) popups_->close(panel_);
        button_->hide();
        return;
    }
    placeButton();
    button_->show();
    if (panel_ != nullptr) panel_->show(details);
    if (isOpen()) placePanel();
}

void KeyDetailsPopover::toggle() {
    if (popups_ == nullptr) return;
    if (isOpen()) {
        popups_->close(panel_);
        return;
    }
    // A button that is its own window has no surrounding window to hold the panel.
    if (!details_.hasContent() || button_->window() == button_) return;
    // Made at the first opening and reused afterwards. As a child of the window, not of the card,
    // it can reach beyond the card's edges.
    if (panel_ == nullptr) panel_ = new KeyDetailsPanel(button_->window());
    // Filled first, then placed, then opened: the position depends on the size the contents give
    // it.
    panel_->show(details_);
    placePanel();
    popups_->open(panel_, button_);
    watch(true);
    accessibility::setState(button_, accessibility::State::Expanded, true);
}

// The manager reports every popup it closes, so others are passed over. Undoing the open state
// here rather than in toggle() covers closings started elsewhere too.
void KeyDetailsPopover::onClosed(QWidget* popup) {
    if (popup != panel_ || popup == nullptr) return;
    watch(false);
    accessibility::setState(button_, accessibility::State::Expanded, false);
}

// Positions are relative to the parent, so the select must sit directly in the same card as the
// button. Paint events of the select lead here, hence the move only when the place differs.
void KeyDetailsPopover::placeButton() {
    const int x = select_->x() + select_->shownTextRight() + size::keyInfoGap;
    const int y = select_->y() + (select_->height() - button_->height()) / 2;
    if (button_->pos() != QPoint(x, y)) button_->move(x, y);
}

void KeyDetailsPopover::placePanel() {
    if (panel_ == nullptr) return;
    QWidget* window = panel_->parentWidget();
    panel_->adjustSize();
    // Mapped to the window because the panel is its child and is moved in its coordinates. The
    // left edge is then held back: in a window 1000 wide, a panel of 300 under a button at 850
    // goes to 700. A panel wider than the window starts at 0.
    const QPoint below = button_->mapTo(window, QPoint(0, button_->height() + size::selectCardListGap));
    // Under the button, within the window.
    const int left = std::clamp(below.x(), 0, std::max(0, window->width() - panel_->width()));
    panel_->move(left, below.y());
}

// Drops the previous filters first, so repeated calls do not pile up; watch(false) stops there.
void KeyDetailsPopover::watch(bool on) {
    // A watched widget may have been destroyed meanwhile, which its QPointer shows as null. The
    // select is left out because its filter must stay.
    for (const QPointer<QWidget>& widget : std::as_const(watched_))
        if (widget != nullptr && widget != select_) widget->removeEventFilter(this);
    watched_.clear();
    if (!on) return;
    // Everything the button sits in: moving any of them moves the popover along.
    for (QWidget* widget = button_->parentWidget(); widget != nullptr; widget = widget->parentWidget()) {
        widget->installEventFilter(this);
        watched_.append(widget);
    }
}

// Only reacts to events and passes them on to the base class, so the watched widgets still handle
// them.
bool KeyDetailsPopover::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == select_) {
        // The key name's width changes with the key, the spelling and the translation.
        if (type == QEvent::Resize || type == QEvent::Move || type == QEvent::Paint) placeButton();
        // A panel must not stay open once the select its button belongs to is gone from view.
        if (type == QEvent::Hide && isOpen()) popups_->close(panel_);
    }
    if (isOpen() && watched != select_ && (type == QEvent::Resize || type == QEvent::Move)) placePanel();
    // The window is among the widgets watched while open, so its loss of activation arrives here
    // and closes the panel.
    if (isOpen() && watched == button_->window() && type == QEvent::WindowDeactivate) popups_->close(panel_);
    return QObject::eventFilter(watched, event);
}

}  // namespace korvani
