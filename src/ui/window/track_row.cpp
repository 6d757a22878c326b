// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "ui/window/track_row.h"

#include "ui/controls/accessibility.h"
#include "ui/controls/button.h"
#include "ui/controls/icon.h"
#include "ui/controls/widgets.h"
#include "ui/i18n/shown_text.h"
#include "ui/model/focus_rules.h"
#include "ui/theme/theme.h"
#include "ui/window/window_texts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace korvani {

namespace {

// Draws one list row and tells a click from a drag. showRow() copies a ListRow into the child
// widgets and may be called for each progress tick, so most of its writes are guarded by a
// comparison. The selection lives in the accessible pressed state, which showRow() sets and
// paintEvent() reads. The mouse handlers share pressedAt_, the point from which a drag is
// measured.
constexpr int kRowRadius = 7;

// A label that elides its text instead of growing the row.
class ElidedLabel : public QLabel {
public:
    using QLabel::QLabel;
    // A minimum width of 0 lets the layout make the label narrower than its text; QLabel itself
    // would ask for the room the text needs.
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    // Elides for the current width at each paint. text() keeps the full string, which showRow()
    // needs for its comparisons.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter,
                         fontMetrics().elidedText(text(), Qt::ElideRight, width()));
    }
};

}  // namespace

TrackRow::TrackRow(QWidget* parent) : QAbstractButton(parent) {
    using namespace theme;
    accessibility::setRole(this, QAccessible::Button);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(focusPolicyFor(FocusRole::Button));
    // Repaints the row when the pointer enters or leaves, which the hover surface in paintEvent()
    // depends on.
    setAttribute(Qt::WA_Hover);
    setProperty("kvnRadius", kRowRadius);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    icon_ = new IconGlyph(QStringLiteral("upload_file"), 20, colour::secondary, this);
    name_ = new ElidedLabel(this);
    name_->setFont(textFont(13, Weight::Medium));
    // Presses on the text go to the row itself, so a click or a drag can start there too.
    name_->setAttribute(Qt::WA_TransparentForMouseEvents);
    setTextColour(name_, colour::text);
    meta_ = new ElidedLabel(this);
    meta_->setFont(numberFont(11));
    meta_->setAttribute(Qt::WA_TransparentForMouseEvents);
    setTextColour(meta_, colour::secondary);
    progress_ = new ProgressLine(this);
    // Its room is kept while it is hidden, so the texts stay put when it appears.
    QSizePolicy keep = progress_->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    progress_->setSizePolicy(keep);
    progress_->hide();
    progress_->setAccessibleName(shown(texts::analysisProgress()));
    remove_ = new Button(Button::Kind::Icon, QStringLiteral("close"), QString(), this);
    remove_->setExtent(24);
    remove_->setIconPixelSize(15);
    remove_->setProperty("kvnRadius", 5);
    remove_->hide();
    // Reads id_ at the click, so the button follows the track set by the latest showRow().
    connect(remove_, &QAbstractButton::clicked, this, [this] { emit removeRequested(id_); });

    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    texts->addWidget(name_);
    texts->addWidget(meta_);
    texts->addSpacing(3);
    texts->addWidget(progress_);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 8, 8, 8);
    row->setSpacing(10);
    row->addWidget(icon_, 0, Qt::AlignVCenter);
    row->addLayout(texts, 1);
    row->addWidget(remove_, 0, Qt::AlignVCenter);
}

void TrackRow::showRow(const ListRow& row) {
    // Written only when changed: a progress tick rewrites nothing else.
    const bool first = id_.isEmpty();
    id_ = row.id;
    if (name_->text() != row.name) {
        setAccessibleName(row.name);
        name_->setText(row.name);
    }
    if (meta_->text() != row.meta) meta_->setText(row.meta);
    // Read out after the name: the meta line, or a failed track's reason in full, which the
    // pointer finds in the tooltip too.
    const QString& description = row.reason.isEmpty() ? row.meta.text() : row.reason.text();
    if (toolTip() != row.reason) setToolTip(row.reason);
    if (accessibleDescription() != description) setAccessibleDescription(description);
    // The colour depends on the icon name alone, so both change together. The first call writes
    // them in any case, even if the name equals the one set in the constructor.
    if (first || row.icon != icon_->name()) {
        const bool error = row.icon == QLatin1String("error");
        icon_->setName(row.icon);
        icon_->setColour(error ? theme::colour::error
                         : row.icon == QLatin1String("graphic_eq") ? theme::colour::pressedText
                                                                   : theme::colour::secondary);
    }
    // Without a progress value the line is hidden and keeps its last value, which is overwritten
    // when progress returns.
    progress_->setVisible(row.progress.has_value());
    if (row.progress) progress_->setValue(*row.progress);
    remove_->setVisible(row.removable);
    if (row.removable && remove_->accessibleName() != row.removeLabel) {
        remove_->setAccessibleName(row.removeLabel);
        remove_->setToolTip(row.removeLabel);
    }
    // This state is also what paintEvent() takes the selection from, so the row needs no flag of
    // its own; update() then asks for the repaint.
    accessibility::setState(this, accessibility::State::Pressed, row.selected);
    update();
}

// The vertical policy is Fixed, so 56 is the row's real height, of which the margins of 8 above
// and below leave 40 for the contents. The width is only a wish, as the row expands.
QSize TrackRow::sizeHint() const { return {240, 56}; }

void TrackRow::mousePressEvent(QMouseEvent* event) {
    // Not cleared on release: the next left press overwrites it, and mouseMoveEvent() also
    // requires the button to be held.
    if (event->button() == Qt::LeftButton) pressedAt_ = event->position().toPoint();
    QAbstractButton::mousePressEvent(event);
}

void TrackRow::mouseMoveEvent(QMouseEvent* event) {
    // Horizontal and vertical travel are added up. If the drag distance is 10, a move of 6 right
    // and 4 down starts a drag, while 5 and 4 is still a click.
    if ((event->buttons() & Qt::LeftButton) && pressedAt_ &&
        (event->position().toPoint() - *pressedAt_).manhattanLength() >= QApplication::startDragDistance()) {
        // Forgetting the point limits a press to one dragRequested, however far the pointer goes
        // on.
        pressedAt_.reset();
        setDown(false);  // a drag, not a click
        emit dragRequested(id_);
        // The base handler is skipped, since it would set the button down again while the pointer
        // is still over it.
        return;
    }
    QAbstractButton::mouseMoveEvent(event);
}

void TrackRow::paintEvent(QPaintEvent*) {
    using namespace theme;
    const bool selected = accessibility::state(this, accessibility::State::Pressed);
    const bool hover = underMouse();
    // A row at rest paints nothing, so the list's background shows through. When a row is both
    // selected and hovered, the selected colours win.
    if (!selected && !hover) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(selected ? QPen(rgb(colour::pressedRing), 1) : Qt::NoPen);
    painter.setBrush(rgb(selected ? colour::rowSelected : colour::rowHover));
    // The half-pixel inset centres the one-pixel outline on whole pixels and keeps it inside the
    // widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRowRadius, kRowRadius);
    if (selected) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(rgb(colour::accent));
        // The accent bar at the left edge stops 10 short of top and bottom: a row 56 high gets a
        // bar 36 high.
        painter.drawRoundedRect(QRectF(0, 10, 3, height() - 20), 1.5, 1.5);
    }
}

}  // namespace korvani
