// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "ui/controls/select_source.h"

#include <QAbstractButton>
#include <QList>
#include <QPointer>

class QScrollArea;

namespace korvani {

class PopupManager;

// One row of an open drop-down list: the option's text, and a check at its right end when it
// is the selected one. A button underneath, so assistive technology reads its text; the list item role and the selected state say what it is.
class SelectItem : public QAbstractButton {
    Q_OBJECT

public:
    SelectItem(const SelectOption& option, bool card, QWidget* parent = nullptr);

    const QString& value() const { return value_; }
    bool isSelected() const;
    void setSelected(bool selected);

    QSize sizeHint() const override;

signals:
    // Up or Down arrow: -1 or +1.
    void stepRequested(int step);
    // Tab (true) or Shift+Tab (false) from this item.
    void tabbed(bool forward);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString value_;
    bool card_;
};

// The drop-down the window draws itself, a view over a SelectSource: this widget is the
// trigger (the selected option's text and a chevron), and the list of options opens as an
// overlay of the window through the window's PopupManager, so at most one list is open and
// Escape or a press outside closes it. The program reads and writes only the source; a pick
// here goes through SelectSource::pick, which raises `changed` like a pick in the platform's
// own drop-down. A disabled source dims the trigger and takes no clicks or keys.
class Select : public QAbstractButton {
    Q_OBJECT

public:
    // Field: the field colours of the theme. Card: no frame or background and the value in
    // large type, as in the analysis cards.
    enum class Style { Field, Card };

    Select(SelectSource* source, PopupManager* popups, Style style = Style::Field, QWidget* parent = nullptr);
    ~Select() override;

    SelectSource* source() const { return source_; }
    Style style() const { return style_; }
    // In the card style the list spans this widget (the card) and reaches beyond it on both
    // sides; the trigger when unset.
    void setListAnchor(QWidget* anchor);

    bool isOpen() const;
    // Ignored while the source is disabled.
    void open();
    void close();
    // Moves the focus in the open list to the next (+1) or previous (-1) enabled item,
    // wrapping at the ends, starting from the focused item, else the selected one, else the
    // first; the list scrolls by the least amount that shows it.
    void moveFocus(int step);

    // The list overlay and its items in source order; built when the list first opens.
    QWidget* list() const;
    const QList<SelectItem*>& items() const { return items_; }
    // Where the shown text ends, in the trigger's coordinates, for what sits just after it.
    int shownTextRight() const;
    // Room kept free between the widest option's text and the chevron, for a control the
    // caller places just after the shown text.
    void setTrailingRoom(int pixels);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void sync();
    void rebuild();
    void ensureList();
    void place();
    void watch(bool on);
    void onClosed(QWidget* popup);
    void pick(const SelectItem* item);
    void focusItem(qsizetype index);
    void scrollToShow(qsizetype index);
    qsizetype focusedIndex() const;
    QFont shownFont() const;
    int chevronSize() const;
    int sidePadding() const;

    SelectSource* source_;
    QPointer<PopupManager> popups_;
    Style style_;
    QPointer<QWidget> anchor_;
    QPointer<QWidget> list_;
    QScrollArea* scroll_ = nullptr;
    QWidget* content_ = nullptr;
    QList<SelectItem*> items_;
    QList<QPointer<QWidget>> watched_;
    bool syncedOnce_ = false;
    int trailingRoom_ = 0;
};

}  // namespace korvani
