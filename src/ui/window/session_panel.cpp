// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "ui/window/session_panel.h"

#include "ui/controls/accessibility.h"
#include "ui/controls/button.h"
#include "ui/controls/drop_zone.h"
#include "ui/controls/icon.h"
#include "ui/controls/split_button.h"
#include "ui/controls/widgets.h"
#include "ui/i18n/shown_text.h"
#include "ui/model/export_panel.h"
#include "ui/model/model_texts.h"
#include "ui/theme/theme.h"
#include "ui/window/export_panel.h"
#include "ui/window/track_row.h"
#include "ui/window/window_texts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace korvani {

namespace {

// Builds the sidebar column once and then redraws it from presentation data. updateList() takes
// the counts and rows and matches them to existing TrackRow widgets by track id; showExport()
// takes the state of the export button. rows_ finds a row by its id, while order_ holds the
// sequence last laid out, so the layout and the tab chain are touched only when that sequence
// changes. User actions leave as signals.
constexpr int kPadding = 16;

}  // namespace

SessionPanel::SessionPanel(PopupManager* popups, QWidget* parent) : QWidget(parent) {
    using namespace theme;
    setObjectName(QStringLiteral("sidebar"));
    setFixedWidth(size::sidebar);
    setBackground(this, colour::headerAndSidebar);

    // Head: caption, "Session 07" and the ready count.
    auto* head = new QWidget(this);
    auto* headLayout = new QVBoxLayout(head);
    headLayout->setContentsMargins(kPadding, 16, kPadding, 14);
    headLayout->setSpacing(4);
    headLayout->addWidget(makeLabel(shown(texts::tracksCaption()), captionFont(0.16), colour::caption));
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(6);
    titleRow->addWidget(makeLabel(shown(texts::sessionTitle()), textFont(17, Weight::SemiBold), colour::text));
    count_ = makeLabel(QStringLiteral("00"), numberFont(17, Weight::SemiBold), colour::muted);
    count_->setObjectName(QStringLiteral("count"));
    titleRow->addWidget(count_);
    titleRow->addStretch(1);
    readyCount_ = makeLabel(shown(texts::readyCount(0)), numberFont(11, Weight::Medium), colour::secondary);
    readyCount_->setObjectName(QStringLiteral("ready-count"));
    titleRow->addWidget(readyCount_, 0, Qt::AlignBottom);
    headLayout->addLayout(titleRow);

    // Drop zone with the add button.
    dropZone_ = new DropZone({colour::dropBorderSidebar, colour::dropBackgroundSidebar, size::cardRadius}, this);
    dropZone_->setObjectName(QStringLiteral("dropzone"));
    accessibility::setRole(dropZone_, QAccessible::Grouping);
    dropZone_->setAccessibleName(shown(texts::addAudioFiles()));
    auto* zoneLayout = new QVBoxLayout(dropZone_);
    zoneLayout->setContentsMargins(10, 10, 10, 10);
    zoneLayout->setSpacing(7);
    choose_ = new Button(Button::Kind::Secondary, QStringLiteral("add"), shown(texts::addTrack()), dropZone_);
    choose_->setObjectName(QStringLiteral("choose"));
    choose_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    zoneLayout->addWidget(choose_);
    auto* hint = makeLabel(shown(texts::orDropHere()), textFont(11), colour::secondary);
    hint->setAlignment(Qt::AlignHCenter);
    zoneLayout->addWidget(hint);
    connect(choose_, &QAbstractButton::clicked, this, &SessionPanel::chooseFiles);
    connect(dropZone_, &DropZone::filesDropped, this, &SessionPanel::filesDropped);

    // The list: only it scrolls.
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("tracks"));
    // A click on a row or a button inside must not hand the keyboard focus to the list.
    scroll_->setFocusPolicy(Qt::NoFocus);
    // The body follows the viewport's width, so a long name is elided inside its row. Without this
    // the list could grow wider than the column, with no horizontal bar to reach the rest.
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->verticalScrollBar()->setStyleSheet(theme::scrollAreaStyleSheet());
    auto* listBody = new QWidget;
    setBackground(listBody, colour::headerAndSidebar);
    list_ = new QVBoxLayout(listBody);
    list_->setContentsMargins(10, 4, 10, 8);
    list_->setSpacing(3);
    // Keeps a short list at the top. It has to stay the last item, which holds because
    // updateList() inserts rows at indexes counted from 0.
    list_->addStretch(1);
    // The scroll area takes ownership of the body here; updateList() later fetches it with
    // widget() as the parent of new rows.
    scroll_->setWidget(listBody);
    setBackground(scroll_->viewport(), colour::headerAndSidebar);

    empty_ = new QWidget(this);
    empty_->setObjectName(QStringLiteral("library-empty"));
    auto* emptyLayout = new QVBoxLayout(empty_);
    emptyLayout->setContentsMargins(kPadding, 28, kPadding, 0);
    emptyLayout->setSpacing(8);
    emptyLayout->addWidget(new IconGlyph(QStringLiteral("graphic_eq"), 40, colour::caption), 0, Qt::AlignHCenter);
    emptyTitle_ = makeLabel(shown(texts::noTracksYet()), textFont(13, Weight::Medium), colour::muted);
    emptyTitle_->setAlignment(Qt::AlignHCenter);
    emptyHint_ = makeLabel(shown(texts::addSomeFiles()), textFont(11), colour::secondary);
    emptyHint_->setAlignment(Qt::AlignHCenter);
    emptyHint_->setWordWrap(true);
    emptyLayout->addWidget(emptyTitle_);
    emptyLayout->addWidget(emptyHint_);
    emptyLayout->addStretch(1);

    exportAll_ = new SplitButton(SplitButton::Kind::Secondary, shown(texts::sessionAsZip()), profileEntries(), popups, this);
    exportAll_->mainPart()->setObjectName(QStringLiteral("export-all"));
    exportAll_->arrow()->setObjectName(QStringLiteral("export-all-profile"));
    exportAll_->arrow()->setToolTip(shown(texts::chooseTargetDaw()));
    exportAll_->arrow()->setAccessibleName(shown(texts::chooseTargetDaw()));
    exportAll_->setMenuSpansButton(true);
    // Off until showExport() brings a view that enables it.
    exportAll_->setPartsEnabled(false);
    connect(exportAll_, &SplitButton::triggered, this, &SessionPanel::exportSession);
    connect(exportAll_, &SplitButton::chosen, this, &SessionPanel::profileChosen);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(head);
    layout->addWidget(new Divider(Qt::Horizontal, colour::dividerSidebarHead, this));
    auto* zoneFrame = new QVBoxLayout;
    zoneFrame->setContentsMargins(12, 12, 12, 8);
    zoneFrame->addWidget(dropZone_);
    layout->addLayout(zoneFrame);
    // The list and the empty block have the same stretch, and updateList() shows one and hides the
    // other, so the visible one gets all the height left between drop zone and export button.
    layout->addWidget(scroll_, 1);
    layout->addWidget(empty_, 1);
    auto* foot = new QVBoxLayout;
    foot->setContentsMargins(12, 10, 12, 14);
    foot->addWidget(exportAll_);
    layout->addLayout(foot);
    // Matches the empty list the panel starts with, before the first updateList().
    scroll_->hide();
}

// Within this class only this method can switch the export on, so after updateList() has switched
// it off it stays off until the next call with view.enabled set.
void SessionPanel::showExport(const SplitButtonView& view, const QString& profile) {
    exportAll_->setPartsEnabled(view.enabled);
    exportAll_->setSubLabel(view.profileLabel);
    exportAll_->setMainToolTip(view.tooltip);
    exportAll_->setActive(profile);
}

// Takes a complete list, not a change to it: a track missing from panel.rows loses its row. Each
// id has to occur once, since rows are found by id alone.
void SessionPanel::updateList(const ListPanel& panel) {
    if (count_->text() != panel.count) count_->setText(panel.count);
    if (readyCount_->text() != panel.readyCount) readyCount_->setText(panel.readyCount);
    // Works one way only. A true exportEnabled leaves the button as it is, because showExport()
    // decides when it comes on.
    if (!panel.exportEnabled) exportAll_->setPartsEnabled(false);

    const bool empty = panel.rows.empty();
    scroll_->setVisible(!empty);
    empty_->setVisible(empty);

    QStringList order;
    QHash<QString, TrackRow*> kept;
    for (const ListRow& row : panel.rows) {
        // take() moves a known row out of rows_, so what remains after the loop belongs to tracks
        // that are gone. With rows a and b and a panel of b and c, b is reused, c is created and a
        // is left over.
        TrackRow* widget = rows_.take(row.id);
        if (widget == nullptr) {
            widget = new TrackRow(scroll_->widget());
            // The id is read from the row at the moment of the click, so the connection made here
            // once stays right for whatever showRow() stored last.
            connect(widget, &QAbstractButton::clicked, this, [this, widget] { emit rowPressed(widget->trackId()); });
            connect(widget, &TrackRow::dragRequested, this, &SessionPanel::rowDragRequested);
            connect(widget, &TrackRow::removeRequested, this, &SessionPanel::removeFailed);
        }
        widget->showRow(row);
        kept.insert(row.id, widget);
        order.append(row.id);
    }
    // Deletion waits for the event loop, because this update may have been set off by a signal
    // from the very row that goes, such as its remove button.
    for (TrackRow* gone : std::as_const(rows_)) gone->deleteLater();
    rows_ = kept;
    // Updates that change only texts or progress stop here, as their ids and sequence are the
    // same. An added, removed or moved track makes the lists differ.
    if (order != order_) {
        // Re-seat the rows in list order in front of the closing stretch; moving a widget
        // inside its layout does not recreate it, so focus stays where it was.
        for (int i = 0; i < order.size(); ++i) {
            TrackRow* widget = rows_.value(order[i]);
            list_->removeWidget(widget);
            // Filling from index 0 pushes rows awaiting deletion behind the kept ones. From A, B,
            // C to A, C the layout becomes A, C, B, stretch, and B then disappears by itself.
            list_->insertWidget(i, widget);
            widget->setVisible(true);
        }
        order_ = order;
        // Tab follows the column as it reads: the add button, the rows (each with its remove
        // button) in list order, then the session export; rows made later would come last.
        QWidget* previous = choose_;
        // setTabOrder() places its second widget right after its first, so previous must move
        // along the chain. Rows A and B give: add, A, remove A, B, remove B, export, arrow.
        for (const QString& id : std::as_const(order)) {
            TrackRow* widget = rows_.value(id);
            setTabOrder(previous, widget);
            setTabOrder(widget, widget->removeButton());
            previous = widget->removeButton();
        }
        // With no rows previous is still the add button, so Tab goes from there straight to the
        // export.
        setTabOrder(previous, exportAll_->mainPart());
        setTabOrder(exportAll_->mainPart(), exportAll_->arrow());
    }
}

}  // namespace korvani
