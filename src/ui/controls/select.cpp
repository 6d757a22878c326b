// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "ui/controls/select.h"

#include "ui/controls/accessibility.h"
#include "ui/controls/controls_texts.h"
#include "ui/controls/frames.h"
#include "ui/controls/icon.h"
#include "ui/controls/popup_manager.h"
#include "ui/i18n/shown_text.h"
#include "ui/model/focus_rules.h"
#include "ui/theme/theme.h"

#include <QFontMetrics>
#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace korvani {

namespace {

using namespace theme;

// Implements a drop-down: a trigger button and a list of items laid over the window. The chosen
// value and the options live in the source; its signals lead to sync, which refreshes the text and
// marks, or to rebuild, which replaces the items. The list is built when first opened and handed
// to the popup manager, which alone decides whether it is open. However the list gets closed, the
// manager's closed signal ends in onClosed, which undoes what open set up. A pick goes to the
// source first and is then read back from it.
const QString kChevron = QStringLiteral("expand_more");
const QString kCheck = QStringLiteral("check");

QFont itemFont(bool card) { return textFont(card ? size::selectCardItemText : size::selectItemText); }

// The open list's frame: border, background and shadow around a scroll area of items.
class SelectList : public PopupFrame {
public:
    explicit SelectList(QWidget* parent) : PopupFrame(parent) { accessibility::setRole(this, QAccessible::List); }
};

// Each arg() call fills the lowest-numbered marker still left, so the four calls must keep the
// order of %1 to %4. Half the bar's width as radius gives the thumb round ends.
QString listStyleSheet() {
    const auto hex = [](QRgb value) { return rgb(value).name(); };
    return QStringLiteral(
               "QScrollArea { background: transparent; border: none; }"
               "QScrollBar:vertical { background: transparent; width: %1px; margin: 0; border: none; }"
               "QScrollBar::handle:vertical { background: %2; border-radius: %3px; min-height: 24px; }"
               "QScrollBar::handle:vertical:hover { background: %4; }"
               "QScrollBar::add-line, QScrollBar::sub-line { height: 0; width: 0; }"
               "QScrollBar::add-page, QScrollBar::sub-page { background: none; }")
        .arg(size::selectScrollBar)
        .arg(hex(colour::selectScrollThumb))
        .arg(size::selectScrollBar / 2)
        .arg(hex(colour::selectScrollThumbHover));
}

}  // namespace

// ---- SelectItem ----

SelectItem::SelectItem(const SelectOption& option, bool card, QWidget* parent)
    : QAbstractButton(parent), value_(option.value), card_(card) {
    accessibility::setRole(this, QAccessible::ListItem);
    accessibility::setState(this, accessibility::State::Selected, false);
    setText(option.text);
    setEnabled(!option.disabled);
    // Reached by the arrows, not by Tab: Tab leaves the list.
    setFocusPolicy(focusPolicyFor(FocusRole::Item));
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// The accessibility state is the only record of the selection; there is no separate flag to keep
// in step with it.
bool SelectItem::isSelected() const { return accessibility::state(this, accessibility::State::Selected); }

void SelectItem::setSelected(bool selected) {
    // Select::sync calls this for every item on each change, so items that stay as they are skip
    // the state change and the repaint.
    if (selected == isSelected()) return;
    accessibility::setState(this, accessibility::State::Selected, selected);
    update();
}

QSize SelectItem::sizeHint() const {
    const QFontMetrics metrics(itemFont(card_));
    const int height = std::max(card_ ? size::selectCardItemHeight : size::selectItemHeight, metrics.height());
    // Three paddings: before the text, between text and check mark, and after the mark. In
    // paintEvent a width of 3 * pad + text + check leaves exactly the text's width as room, so
    // nothing is elided. The mark's place is kept for unselected items too, so the text doesn't
    // shift.
    return {3 * size::selectItemPadding + metrics.horizontalAdvance(text()) + size::selectCheck, height};
}

bool SelectItem::event(QEvent* event) {
    // Tab is taken before keyPressEvent would see it.
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
            (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)) {
            // Backward may come as Backtab or as Tab with Shift held; both send false. With Ctrl
            // or Alt the key isn't taken here and goes on to the base class.
            emit tabbed(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
            return true;
        }
    }
    return QAbstractButton::event(event);
}

void SelectItem::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Down: emit stepRequested(1); return;
    case Qt::Key_Up: emit stepRequested(-1); return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // Picks at once; the list closes before the key is released.
        if (!event->isAutoRepeat()) click();
        // A repeat from a held key is swallowed too, so it can't pick a second time.
        return;
    default: QAbstractButton::keyPressEvent(event);
    }
}

void SelectItem::enterEvent(QEnterEvent* event) {
    update();
    QAbstractButton::enterEvent(event);
}

void SelectItem::leaveEvent(QEvent* event) {
    update();
    QAbstractButton::leaveEvent(event);
}

void SelectItem::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) painter.setOpacity(size::disabledFieldOpacity);
    const bool selected = isSelected();
    // Hover or keyboard focus wins over the selected colours; a selected item then still shows its
    // check mark. A disabled item never lights up.
    const bool hot = isEnabled() && (underMouse() || hasFocus());
    QColor ink = rgb(colour::selectItemText);
    if (hot || selected) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(rgb(hot ? colour::selectItemHover : colour::selectItemSelected));
        painter.drawRoundedRect(QRectF(rect()), size::selectItemRadius, size::selectItemRadius);
        ink = rgb(hot ? colour::selectItemHoverText : colour::selectItemSelectedText);
    }
    const int pad = size::selectItemPadding;
    const QRectF check(width() - pad - size::selectCheck, (height() - size::selectCheck) / 2.0, size::selectCheck,
                       size::selectCheck);
    if (selected) paintIcon(painter, check, kCheck, size::selectCheck, rgb(colour::selectCheck));
    const QFont font = itemFont(card_);
    const QFontMetrics metrics(font);
    const int room = static_cast<int>(check.left()) - pad - pad;
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(QRectF(pad, 0, room, height()), Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(text(), Qt::ElideRight, room));
}

// ---- Select ----

Select::Select(SelectSource* source, PopupManager* popups, Style style, QWidget* parent)
    : QAbstractButton(parent), source_(source), popups_(popups), style_(style) {
    accessibility::setRole(this, QAccessible::ComboBox);
    accessibility::setState(this, accessibility::State::HasPopup, true);
    accessibility::setState(this, accessibility::State::Expanded, false);
    setFocusPolicy(focusPolicyFor(FocusRole::Button));
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setProperty("kvnRadius", size::selectTriggerRadius);

    // A press on the trigger while the list is open doesn't get this far: the popup manager closes
    // the list and swallows it, so no click follows that would open the list again.
    connect(this, &QAbstractButton::clicked, this, [this] { isOpen() ? close() : open(); });
    connect(source_, &SelectSource::stateChanged, this, &Select::sync);
    connect(source_, &SelectSource::optionsChanged, this, &Select::rebuild);
    if (popups_ != nullptr) connect(popups_, &PopupManager::closed, this, &Select::onClosed);
    sync();
}

Select::~Select() {
    // The filters sit on the trigger's ancestors, and the list is a child of the window, so
    // neither goes away with the trigger by itself. If the window has already destroyed the list,
    // the guarded pointer is null and the delete does nothing.
    watch(false);
    delete list_.data();
}

void Select::setListAnchor(QWidget* anchor) {
    anchor_ = anchor;
    if (isOpen()) place();
}

// Asks the manager instead of keeping a flag. The manager drops its entry before it emits closed,
// so this is already false inside onClosed.
bool Select::isOpen() const { return list_ != nullptr && popups_ != nullptr && popups_->isOpen(list_); }

QWidget* Select::list() const { return list_; }

// Both the size calculations and paintEvent use this font; measuring with another would put the
// elision and shownTextRight out of step with the drawn text.
QFont Select::shownFont() const {
    if (style_ == Style::Field) return textFont(size::selectTriggerText);
    QFont font = textFont(size::selectCardText, Weight::Medium);
    font.setLetterSpacing(QFont::AbsoluteSpacing, size::selectCardLetterSpacing);
    return font;
}

int Select::chevronSize() const { return style_ == Style::Card ? size::selectCardChevron : size::selectChevron; }

int Select::sidePadding() const { return style_ == Style::Card ? 0 : size::selectTriggerPadding; }

void Select::sync() {
    const qsizetype selected = source_->selectedIndex();
    // A negative index means nothing is chosen, and the trigger shows the prompt instead.
    const QString text = selected >= 0 ? source_->options()[selected].text : QString(shown(texts::chooseOption()));
    if (!syncedOnce_ || text != this->text()) {
        syncedOnce_ = true;
        setText(text);
        updateGeometry();
    }
    if (isEnabled() != source_->isEnabled()) {
        setEnabled(source_->isEnabled());
        if (!isEnabled()) close();
    }
    // Matched by value, not by position, so the marks stay right after the options are reordered.
    // Before the list exists there are no items and the loop does nothing.
    for (SelectItem* item : std::as_const(items_)) item->setSelected(item->value() == source_->value());
    update();
}

void Select::rebuild() {
    // Without a list there are no items to replace; ensureList calls this again once it has made
    // one.
    if (list_ == nullptr) {
        sync();
        return;
    }
    // Read before the items are hidden and cleared, since the position can't be found afterwards.
    const qsizetype focused = focusedIndex();
    // Later, not now: the rebuild may come from a handler of the item's own click.
    for (SelectItem* item : std::as_const(items_)) {
        item->hide();
        item->deleteLater();
    }
    items_.clear();
    for (const SelectOption& option : source_->options()) {
        auto* item = new SelectItem(option, style_ == Style::Card, content_);
        content_->layout()->addWidget(item);
        // A child made under a parent that is already visible stays hidden until it is shown, and
        // the list may be open during a rebuild.
        item->show();
        connect(item, &QAbstractButton::clicked, this, [this, item] { pick(item); });
        connect(item, &SelectItem::stepRequested, this, &Select::moveFocus);
        connect(item, &SelectItem::tabbed, this, [this](bool forward) {
            // The order matters. Closing may hand the focus to whatever had it before the list
            // opened, so the trigger takes it explicitly, and the step then starts from the
            // trigger's place in the tab order.
            close();
            setFocus(Qt::OtherFocusReason);
            focusNextPrevChild(forward);
        });
        items_.append(item);
    }
    sync();
    if (isOpen()) {
        place();
        // The focus returns to the same position, not the same value. With the focus on item 4 and
        // only three options left, or with that item now disabled, the trigger takes it.
        if (focused >= 0 && focused < items_.size() && items_[focused]->isEnabled()) focusItem(focused);
        else if (focused >= 0) setFocus(Qt::OtherFocusReason);
    }
}

void Select::ensureList() {
    QWidget* window = this->window();
    // The list must be a child of the window the trigger is in now; if the trigger has moved to
    // another window, it is built anew there.
    if (list_ != nullptr && list_->parentWidget() == window) return;
    delete list_.data();
    // The items were destroyed along with the list, so these pointers must go before anything
    // walks over them.
    items_.clear();
    auto* list = new SelectList(window);
    list->hide();
    auto* frame = new QVBoxLayout(list);
    // One pixel of border plus the padding; place uses the same sum for the list's height.
    const int inset = 1 + size::selectListPadding;
    frame->setContentsMargins(inset, inset, inset, inset);
    scroll_ = new QScrollArea(list);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setWidgetResizable(true);
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->setStyleSheet(listStyleSheet());
    scroll_->viewport()->setAutoFillBackground(false);
    content_ = new QWidget;
    auto* rows = new QVBoxLayout(content_);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    rows->setAlignment(Qt::AlignTop);
    scroll_->setWidget(content_);
    // After setWidget, which switches the filling on: the rows lie on the list's own
    // background, not on the platform's window grey.
    content_->setAutoFillBackground(false);
    frame->addWidget(scroll_);
    // Must be set before rebuild, which makes no items while list_ is null.
    list_ = list;
    rebuild();
}

void Select::place() {
    if (list_ == nullptr) return;
    QWidget* window = list_->parentWidget();
    const bool card = style_ == Style::Card;
    const QWidget* across = card && anchor_ != nullptr ? anchor_.data() : this;
    int left = across->mapTo(window, QPoint(0, 0)).x();
    int width = across->width();
    if (card) {
        // A card's list sticks out on both sides: for an anchor at x 100, 200 px wide, an overhang
        // of 8 gives x 92 and a width of 216.
        left -= size::selectCardListOverhang;
        width += 2 * size::selectCardListOverhang;
    }
    // The top follows the trigger even when an anchor sets the left edge and the width.
    const int top = mapTo(window, QPoint(0, height())).y() + (card ? size::selectCardListGap : size::selectListGap);
    // Brings the layout up to date first, so the size hint counts items that were just added.
    content_->layout()->activate();
    const int inset = 1 + size::selectListPadding;
    int height = content_->sizeHint().height() + 2 * inset;
    height = std::min(height, card ? size::selectCardListMaxHeight : size::selectListMaxHeight);
    // Within the window: the list scrolls rather than leaving it.
    const int room = window->height() - top;
    // With 100 px left below the trigger, a 250 px list shrinks to 100 and scrolls. When not even
    // one item would fit, the height keeps its capped value.
    if (room >= (card ? size::selectCardItemHeight : size::selectItemHeight) + 2 * inset)
        height = std::min(height, room);
    list_->setGeometry(left, top, width, height);
}

void Select::open() {
    // A trigger that is itself a window has no surrounding window to lay the list over.
    if (isOpen() || !source_->isEnabled() || popups_ == nullptr || isWindow()) return;
    ensureList();
    sync();
    place();
    const bool hadFocus = hasFocus();
    // Closes every other popup, another drop-down's list among them.
    popups_->open(list_, this);
    // Closing another drop-down sends the focus back to its trigger; it belongs here.
    if (hadFocus && !hasFocus()) setFocus(Qt::OtherFocusReason);
    accessibility::setState(this, accessibility::State::Expanded, true);
    watch(true);
    // The scroll area needs its final geometry before scrollToShow can work out how far to scroll.
    list_->layout()->activate();
    // The selected item in view, else the first that can be picked.
    qsizetype shown = -1;
    for (qsizetype i = 0; i < items_.size(); ++i) {
        if (!items_[i]->isEnabled()) continue;
        if (items_[i]->isSelected()) {
            shown = i;
            break;
        }
        // Remembers the first enabled item while the search goes on. With item 0 disabled and item
        // 2 selected, this holds 1 and then 2; a selected but disabled item is passed over.
        if (shown < 0) shown = i;
    }
    if (shown >= 0) scrollToShow(shown);
    update();
}

void Select::close() {
    if (isOpen()) popups_->close(list_);
}

void Select::onClosed(QWidget* popup) {
    // The manager reports every popup it closes, so others are filtered out. A destroyed popup is
    // reported as null, which would equal a null list_ without the first test.
    if (popup == nullptr || popup != list_) return;
    accessibility::setState(this, accessibility::State::Expanded, false);
    watch(false);
    update();
}

void Select::pick(const SelectItem* item) {
    if (!isOpen() || !item->isEnabled()) return;
    // Taken before the source is told, because the pick may lead to a rebuild that replaces the
    // items.
    const QString value = item->value();
    source_->pick(value);
    sync();
    close();
    // Comes after close, which may have handed the focus elsewhere. The pick itself may have led
    // to the trigger being hidden, and then it takes no focus.
    if (isVisible()) setFocus(Qt::OtherFocusReason);
}

qsizetype Select::focusedIndex() const {
    // The window's own record of its focus widget, which holds even while the window isn't active.
    const QWidget* focused = window()->focusWidget();
    for (qsizetype i = 0; i < items_.size(); ++i)
        if (items_[i] == focused) return i;
    return -1;
}

void Select::moveFocus(int step) {
    if (!isOpen() || items_.isEmpty()) return;
    const qsizetype count = items_.size();
    qsizetype at = focusedIndex();
    if (at < 0) {
        // With no item focused, the walk starts at the selected one, so Down on the trigger goes
        // to the item after it.
        const auto selected =
            std::find_if(items_.cbegin(), items_.cend(), [](const SelectItem* item) { return item->isSelected(); });
        at = selected != items_.cend() ? selected - items_.cbegin() : 0;
    }
    // Walking over the disabled items is the same as stepping among the enabled ones.
    for (qsizetype tried = 0; tried < count; ++tried) {
        // Adding count keeps the result from going negative: from 0 with step -1 and 5 items, -1 %
        // 5 is -1, and (-1 + 5) % 5 is 4, the last item. After count tries without an enabled item
        // the focus stays put.
        at = ((at + step) % count + count) % count;
        if (items_[at]->isEnabled()) {
            focusItem(at);
            return;
        }
    }
}

void Select::focusItem(qsizetype index) {
    items_[index]->setFocus(Qt::OtherFocusReason);
    scrollToShow(index);
}

void Select::scrollToShow(qsizetype index) { scroll_->ensureWidgetVisible(items_[index], 0, 0); }

void Select::watch(bool on) {
    // Old filters go first, so repeated calls don't pile up. An ancestor may have been destroyed
    // meanwhile, hence the null test.
    for (const QPointer<QWidget>& widget : std::as_const(watched_))
        if (widget != nullptr) widget->removeEventFilter(this);
    watched_.clear();
    if (!on) return;
    // The trigger and everything it sits in: moving any of them moves the list along.
    for (QWidget* widget = this; widget != nullptr; widget = widget->parentWidget()) {
        widget->installEventFilter(this);
        watched_.append(widget);
    }
}

bool Select::eventFilter(QObject* watched, QEvent* event) {
    const bool isWindow = watched == window();
    switch (event->type()) {
    case QEvent::Resize:
        // A new window size closes the list; a resize further in only moves it along.
        if (isWindow) close();
        else place();
        break;
    case QEvent::Move:
        // A move of the window itself needs nothing, as the list's position is relative to it.
        if (!isWindow) place();
        break;
    case QEvent::WindowDeactivate:
        if (isWindow) close();
        break;
    case QEvent::Hide:
        // Hiding an ancestor sends a hide event to the trigger as well, so watching the trigger is
        // enough.
        if (watched == this) close();
        break;
    default: break;
    }
    return QAbstractButton::eventFilter(watched, event);
}

void Select::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Down:
    case Qt::Key_Up:
        // Does nothing when the list is already open. If it can't open, moveFocus returns without
        // effect.
        open();
        moveFocus(event->key() == Qt::Key_Down ? 1 : -1);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // Otherwise a held key would open and close the list over and over.
        if (event->isAutoRepeat()) return;
        isOpen() ? close() : open();
        return;
    case Qt::Key_Escape:
        if (!isOpen()) {
            // With no list to close, Escape is passed on to the parent widgets.
            event->ignore();
            return;
        }
        close();
        return;
    default: QAbstractButton::keyPressEvent(event);
    }
}

void Select::enterEvent(QEnterEvent* event) {
    update();
    QAbstractButton::enterEvent(event);
}

void Select::leaveEvent(QEvent* event) {
    update();
    QAbstractButton::leaveEvent(event);
}

QSize Select::sizeHint() const {
    // As wide as the widest option, so the trigger keeps its width as the choice changes.
    const QFontMetrics metrics(shownFont());
    // Starts from the current text because the prompt isn't among the options.
    int widest = metrics.horizontalAdvance(text());
    for (const SelectOption& option : source_->options())
        widest = std::max(widest, metrics.horizontalAdvance(option.text));
    const int height = style_ == Style::Card ? std::max(size::selectCardTriggerHeight, metrics.height())
                                             : size::selectTriggerHeight;
    // With padding 10, widest text 80, no trailing room, gap 6 and chevron 18, this is 20 + 80 + 0
    // + 6 + 18 = 124.
    return {2 * sidePadding() + widest + trailingRoom_ + size::selectChevronGap + chevronSize(), height};
}

QSize Select::minimumSizeHint() const {
    const QSize hint = sizeHint();
    // Leaves the text out, so a layout may squeeze the trigger; the text is then elided.
    return {2 * sidePadding() + size::selectChevronGap + chevronSize(), hint.height()};
}

void Select::setTrailingRoom(int pixels) {
    // Only sizeHint counts this; paintEvent and shownTextRight still let the text run up to the
    // chevron's gap.
    trailingRoom_ = pixels;
    updateGeometry();
}

int Select::shownTextRight() const {
    const QFontMetrics metrics(shownFont());
    // The same room as in paintEvent: a width of 150 with padding 10, gap 6 and chevron 18 leaves
    // 106, so an 80 px text ends at x 90.
    const int room = width() - 2 * sidePadding() - size::selectChevronGap - chevronSize();
    return sidePadding() + metrics.horizontalAdvance(metrics.elidedText(text(), Qt::ElideRight, std::max(room, 0)));
}

void Select::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) painter.setOpacity(size::disabledFieldOpacity);
    const bool hover = isEnabled() && underMouse();
    const bool card = style_ == Style::Card;
    if (!card) {
        painter.setPen(QPen(rgb(hover ? colour::controlBorderHover : colour::controlBorder), 1));
        painter.setBrush(rgb(hover ? colour::fieldBackgroundHover : colour::fieldBackground));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), size::selectTriggerRadius,
                                size::selectTriggerRadius);
    }
    const int chevron = chevronSize();
    const QRectF chevronBox(width() - sidePadding() - chevron, (height() - chevron) / 2.0, chevron, chevron);
    painter.save();
    if (isOpen()) {
        // Upside down while the list is open.
        painter.translate(chevronBox.center());
        painter.rotate(180);
        painter.translate(-chevronBox.center());
    }
    paintIcon(painter, chevronBox, kChevron, chevron, rgb(colour::selectChevron));
    painter.restore();

    const QFont font = shownFont();
    const QFontMetrics metrics(font);
    const int room = std::max(0, static_cast<int>(chevronBox.left()) - size::selectChevronGap - sidePadding());
    painter.setFont(font);
    painter.setPen(rgb(card ? colour::text : colour::fieldText));
    painter.drawText(QRectF(sidePadding(), 0, room, height()), Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(text(), Qt::ElideRight, room));
}

}  // namespace korvani
