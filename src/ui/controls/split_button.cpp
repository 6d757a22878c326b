// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "ui/controls/split_button.h"

#include "ui/controls/accessibility.h"
#include "ui/controls/icon.h"
#include "ui/controls/popup_manager.h"
#include "ui/model/focus_rules.h"
#include "ui/theme/theme.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace korvani {

using namespace theme;

namespace {

// Builds a two-part button and the menu its arrow opens. Both parts share one painting routine
// that rounds only the outer side, so side by side they look like a single button. The menu is
// created from the stored entries on the first opening, then placed above the button and handed to
// the PopupManager, which alone knows whether it is open. Closing is only requested here; the
// manager's closed signal then resets the arrow. The active id is kept in the button as well as in
// the items, because it can be set before the items exist.
const QString kChevron = QStringLiteral("expand_more");

QFont labelFont() { return textFont(12, Weight::SemiBold); }

QFont descriptionFont() { return textFont(10); }

// Takes family and weight from textFont and replaces only the size. QFont's pixel size is an
// integer, so a fraction has to go through points: 10.5 px would become 7.875 pt.
QFont subLabelFont() {
    QFont font = textFont(10, Weight::SemiBold);
    // A fractional pixel size, as points at the logical 96 dpi the window is laid out in.
    font.setPointSizeF(size::splitLabelText * 72.0 / 96.0);
    return font;
}

// The face of one part: the primary or secondary colours, rounded on one side only.
void paintPart(QPainter& painter, const QAbstractButton& part, bool primary, bool roundLeft) {
    painter.setRenderHint(QPainter::Antialiasing);
    // The opacity stays on the painter after this function returns, so the text or icon the caller
    // paints next is dimmed along with the face.
    if (!part.isEnabled()) painter.setOpacity(size::disabledButtonOpacity);
    const bool hover = part.isEnabled() && part.underMouse();
    QColor fill = primary ? rgb(colour::accent) : rgb(hover ? colour::controlSurfaceHover : colour::controlSurface);
    if (primary && hover) fill = fill.lighter(112);
    // The primary border is the fill itself, so it follows the hover colour without a case of its
    // own.
    const QColor border = primary ? fill : rgb(hover ? colour::controlBorderHover : colour::controlBorder);
    const qreal radius = size::buttonRadius;
    // Half a pixel in on each side puts the 1 px border on pixel centres, where it stays sharp.
    QRectF face = QRectF(part.rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (part.isDown()) face.translate(0, 1);
    // Rounded on one side: the other side's corners lie outside the clip.
    const QRectF shape = roundLeft ? face.adjusted(0, 0, radius + 1, 0) : face.adjusted(-radius - 1, 0, 0, 0);
    // Saved after the opacity was set: restore drops the clip, pen and brush but keeps the dimming
    // for the caller.
    painter.save();
    // With a width of 100 and a radius of 8, the left part's shape ends at 108.5 instead of 99.5,
    // so its right corners start to curve at 100.5, outside this clip, and the inner side stays
    // straight.
    painter.setClipRect(part.rect());
    painter.setPen(QPen(border, 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(shape, radius, radius);
    painter.restore();
}

// The action half. The caption is the button's own text, while the small line is only painted and
// is not part of that text.
class SplitMain : public QAbstractButton {
public:
    SplitMain(bool primary, const QString& caption, QWidget* parent) : QAbstractButton(parent), primary_(primary) {
        accessibility::setRole(this, QAccessible::Button);
        setText(caption);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(focusPolicyFor(FocusRole::Button));
        setAttribute(Qt::WA_Hover);
        setProperty("kvnRadius", size::buttonRadius);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    void setSubLabel(const QString& text) {
        if (text == sub_) return;
        sub_ = text;
        update();
    }
    // Wide enough for the longer of the two lines; the 32 covers the 16 and 8 px margins that
    // paintEvent leaves, with 8 to spare.
    QSize sizeHint() const override {
        const QFontMetrics caption(textFont(14, Weight::SemiBold));
        return {std::max(caption.horizontalAdvance(text()), QFontMetrics(subLabelFont()).horizontalAdvance(sub_)) + 32,
                size::splitHeight};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        paintPart(painter, *this, primary_, true);
        const QColor ink = primary_ ? rgb(colour::onAccent) : rgb(underMouse() ? colour::controlTextHover : colour::controlText);
        const QRectF area = QRectF(rect()).adjusted(16, 5, -8, -5).translated(0, isDown() ? 1 : 0);
        const QFont captionFont = textFont(14, Weight::SemiBold);
        const QFont labelFont = subLabelFont();
        const QFontMetricsF captionMetrics(captionFont);
        const QFontMetricsF labelMetrics(labelFont);
        // The two lines overlap by 2 px and are centred as one block. With heights of 20 and 14
        // the block is 32; in an area 40 high it starts 4 px down, and the small line starts 18 px
        // below the caption's top.
        const double total = captionMetrics.height() + labelMetrics.height() - 2;
        const double top = area.top() + (area.height() - total) / 2;
        painter.setPen(ink);
        painter.setFont(captionFont);
        painter.drawText(QRectF(area.left(), top, area.width(), captionMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         captionMetrics.elidedText(text(), Qt::ElideRight, area.width()));
        painter.setFont(labelFont);
        // Multiplied rather than set, so the dimming that paintPart left for a disabled button is
        // kept.
        painter.setOpacity(painter.opacity() * size::splitLabelOpacity);
        painter.drawText(QRectF(area.left(), top + captionMetrics.height() - 2, area.width(), labelMetrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, labelMetrics.elidedText(sub_, Qt::ElideRight, area.width()));
    }

private:
    bool primary_;
    QString sub_;
};

// The menu half. It has no open flag of its own: painting reads the accessible Expanded state, so
// whoever changes that state must also call update() to turn the chevron.
class SplitArrow : public QAbstractButton {
public:
    SplitArrow(bool primary, QWidget* parent) : QAbstractButton(parent), primary_(primary) {
        accessibility::setRole(this, QAccessible::ButtonMenu);
        accessibility::setState(this, accessibility::State::HasPopup, true);
        accessibility::setState(this, accessibility::State::Expanded, false);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(focusPolicyFor(FocusRole::Button));
        setAttribute(Qt::WA_Hover);
        setProperty("kvnRadius", size::buttonRadius);
        setFixedWidth(size::splitArrow);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return {size::splitArrow, size::splitHeight}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        paintPart(painter, *this, primary_, false);
        painter.setPen(QPen(rgb(primary_ ? colour::splitDividerPrimary : colour::splitDividerSecondary), 1));
        // Drawn after the face so that it covers the border on the joining side; x = 0.5 fills
        // exactly the first pixel column.
        painter.drawLine(QPointF(0.5, 0), QPointF(0.5, height()));
        const QColor ink = primary_ ? rgb(colour::onAccent) : rgb(underMouse() ? colour::controlTextHover : colour::controlText);
        const QRectF box((width() - size::splitArrowIcon) / 2.0, (height() - size::splitArrowIcon) / 2.0 + (isDown() ? 1 : 0),
                         size::splitArrowIcon, size::splitArrowIcon);
        if (accessibility::state(this, accessibility::State::Expanded)) {
            // Upside down while the menu is open.
            painter.translate(box.center());
            painter.rotate(180);
            painter.translate(-box.center());
        }
        paintIcon(painter, box, kChevron, size::splitArrowIcon, ink);
    }

private:
    bool primary_;
};

// The menu's frame: its own colours and a deeper shadow than the drop-down lists.
class MenuFrame : public QWidget {
public:
    explicit MenuFrame(QWidget* parent) : QWidget(parent) {
        accessibility::setRole(this, QAccessible::PopupMenu);
        // The widget takes ownership of the effect in setGraphicsEffect.
        auto* shadow = new QGraphicsDropShadowEffect(this);
        shadow->setOffset(0, size::menuShadowDrop);
        shadow->setBlurRadius(size::menuShadowBlur);
        shadow->setColor(withAlpha(colour::selectShadow, size::menuShadowOpacity));
        setGraphicsEffect(shadow);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(rgb(colour::menuBorder), 1));
        painter.setBrush(rgb(colour::menuBackground));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), size::menuRadius, size::menuRadius);
    }
};

}  // namespace

MenuItem::MenuItem(const MenuEntry& entry, QWidget* parent)
    : QAbstractButton(parent), id_(entry.id) {
    accessibility::setRole(this, QAccessible::MenuItem);
    setText(entry.label);
    setAccessibleDescription(entry.description);  // painted under the label too: one text, read and seen
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setProperty("kvnRadius", size::menuItemRadius);
}

// Keeps the accent label and the accessible selected state in step; setting the same value again
// does nothing.
void MenuItem::setActive(bool active) {
    if (active == active_) return;
    active_ = active;
    accessibility::setState(this, accessibility::State::Selected, active);
    update();
}

// Must match the layout in paintEvent: padding around one line of each font. Lines of 15 and 13 px
// with 6 px of vertical padding give a height of 40.
QSize MenuItem::sizeHint() const {
    const QFontMetrics label(labelFont());
    const QFontMetrics description(descriptionFont());
    return {2 * size::menuItemPaddingX + std::max(label.horizontalAdvance(text()), description.horizontalAdvance(accessibleDescription())),
            2 * size::menuItemPaddingY + label.height() + description.height()};
}

void MenuItem::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Keyboard focus and the pointer give the same background, so two items can be lit at once.
    if (underMouse() || hasFocus()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(rgb(colour::menuItemHover));
        painter.drawRoundedRect(QRectF(rect()), size::menuItemRadius, size::menuItemRadius);
    }
    const QRectF area = QRectF(rect()).adjusted(size::menuItemPaddingX, size::menuItemPaddingY, -size::menuItemPaddingX,
                                                -size::menuItemPaddingY);
    const QFont label = labelFont();
    const QFontMetricsF labelMetrics(label);
    painter.setFont(label);
    painter.setPen(rgb(active_ ? colour::accent : colour::menuItemText));
    painter.drawText(QRectF(area.left(), area.top(), area.width(), labelMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     text());
    painter.setFont(descriptionFont());
    painter.setPen(rgb(colour::menuItemDescription));
    painter.drawText(QRectF(area.left(), area.top() + labelMetrics.height(), area.width(), area.height() - labelMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, accessibleDescription());
}

// An item does not know its neighbours, so the arrow keys are passed on as steps and ensureMenu's
// handler moves the focus. Keys not handled here go to the base class, which decides itself
// whether to accept them.
void MenuItem::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Down: emit stepRequested(1); break;
    case Qt::Key_Up: emit stepRequested(-1); break;
    case Qt::Key_Return:
    case Qt::Key_Enter: click(); break;
    default: QAbstractButton::keyPressEvent(event); return;
    }
    event->accept();
}

// The entries are only stored; no menu widget is made yet. Without a PopupManager the main part
// still works, but openMenu returns at once.
SplitButton::SplitButton(Kind kind, const QString& caption, std::vector<MenuEntry> entries, PopupManager* popups,
                         QWidget* parent)
    : QWidget(parent), kind_(kind), entries_(std::move(entries)), popups_(popups) {
    const bool primary = kind == Kind::Primary;
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    main_ = new SplitMain(primary, caption, this);
    arrow_ = new SplitArrow(primary, this);
    layout->addWidget(main_, 1);
    layout->addWidget(arrow_);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(main_, &QAbstractButton::clicked, this, &SplitButton::triggered);
    connect(arrow_, &QAbstractButton::clicked, this, [this] { isMenuOpen() ? closeMenu() : openMenu(); });
    if (popups_ != nullptr) connect(popups_, &PopupManager::closed, this, &SplitButton::onClosed);
}

// The cast holds because the constructor puts a SplitMain into main_ and nothing here replaces it.
void SplitButton::setSubLabel(const QString& text) { static_cast<SplitMain*>(main_)->setSubLabel(text); }

void SplitButton::setMainToolTip(const QString& text) { main_->setToolTip(text); }

// The id is remembered for items that ensureMenu has yet to build. An id that matches no entry
// leaves every item inactive, and the menu then opens with the focus on the first.
void SplitButton::setActive(const QString& id) {
    active_ = id;
    for (MenuItem* item : items_) item->setActive(item->id() == id);
}

bool SplitButton::isMenuOpen() const { return menu_ != nullptr && popups_ != nullptr && popups_->isOpen(menu_); }

// Builds the menu once and keeps it for later openings. Its parent is the window rather than this
// button, so it can lie outside the button's rectangle, and place() works in that window's
// coordinates.
void SplitButton::ensureMenu() {
    if (menu_ != nullptr) return;
    auto* frame = new MenuFrame(window());
    auto* layout = new QVBoxLayout(frame);
    const int pad = size::menuPadding;
    layout->setContentsMargins(pad, pad, pad, pad);
    layout->setSpacing(0);
    for (const MenuEntry& entry : entries_) {
        auto* item = new MenuItem(entry, frame);
        item->setActive(entry.id == active_);
        layout->addWidget(item);
        items_.push_back(item);
        connect(item, &QAbstractButton::clicked, this, [this, id = entry.id] {
            // Closing is requested before the choice is announced, so the menu is not still
            // waiting to be closed while the receivers run.
            closeMenu();
            emit chosen(id);
        });
        connect(item, &MenuItem::stepRequested, this, [this, item](int step) {
            const auto at = std::find(items_.begin(), items_.end(), item) - items_.begin();
            const auto count = static_cast<std::ptrdiff_t>(items_.size());
            // Wraps at both ends. With 3 items, Up on the first gives (-1 % 3 + 3) % 3 = 2, the
            // last; Down on the last gives 3 % 3 = 0. The count is signed because an unsigned
            // remainder would go wrong at -1.
            items_[static_cast<std::size_t>(((at + step) % count + count) % count)]->setFocus(Qt::TabFocusReason);
        });
    }
    // An explicit hide also keeps the frame from appearing by itself when its window is shown
    // later.
    frame->hide();
    menu_ = frame;
}

void SplitButton::place() {
    QWidget* window = menu_->parentWidget();
    menu_->adjustSize();
    // The session button's menu lies exactly over its button's width (it is narrower than
    // the other menus' minimum, which pushed the menu out to the window's left edge).
    const int width = menuSpansButton_ ? this->width() : std::max(menu_->sizeHint().width(), size::menuMinWidth);
    const int height = menu_->sizeHint().height();
    // Above the button, right-aligned with it, inside the window.
    const QPoint topRight = mapTo(window, QPoint(this->width(), 0));
    // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow.
    // In a window 1000 wide, a 280 px menu whose button ends at 990 starts at 710; if the button
    // ends at 200, it starts at 0 instead of -80.
    const int left = std::clamp(topRight.x() - width, 0, std::max(0, window->width() - width));
    const int top = std::max(0, topRight.y() - size::menuGap - height);
    menu_->setGeometry(left, top, width, height);
}

// The menu has to exist before it can be placed, and is placed before it is shown. A button that
// is itself a window is turned away, since the menu would become a child of the button.
void SplitButton::openMenu() {
    if (popups_ == nullptr || !arrow_->isEnabled() || isMenuOpen() || isWindow()) return;
    // Only one profile menu at a time: opening this one closes any other overlay.
    ensureMenu();
    place();
    // The first item is the fallback for the focus; with no entries it stays null.
    MenuItem* active = items_.empty() ? nullptr : items_.front();
    for (MenuItem* item : items_)
        if (item->isActive()) active = item;
    popups_->open(menu_, arrow_, {.initialFocus = active});
    accessibility::setState(arrow_, accessibility::State::Expanded, true);
    arrow_->update();
}

// Only asks the manager; the arrow is reset in onClosed, which also serves closings that did not
// start here.
void SplitButton::closeMenu() {
    if (isMenuOpen()) popups_->close(menu_);
}

void SplitButton::onClosed(QWidget* popup) {
    // The manager reports other overlays too, so anything but this menu is passed over. The null
    // test matters while no menu exists, when a null popup would equal menu_.
    if (popup == nullptr || popup != menu_) return;
    accessibility::setState(arrow_, accessibility::State::Expanded, false);
    arrow_->update();
}

// Disables the two children and not this widget, so changeEvent does not see it and the menu has
// to be closed here.
void SplitButton::setPartsEnabled(bool enabled) {
    main_->setEnabled(enabled);
    arrow_->setEnabled(enabled);
    if (!enabled) closeMenu();
}

void SplitButton::changeEvent(QEvent* event) {
    // Covers setEnabled on the whole button or on a parent; Qt sends this event after the change,
    // so isEnabled() already gives the new state.
    if (event->type() == QEvent::EnabledChange && !isEnabled()) closeMenu();
    QWidget::changeEvent(event);
}

}  // namespace korvani
