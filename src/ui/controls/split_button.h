// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "ui/i18n/shown_text.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace korvani {

class PopupManager;

// One entry of a split button's menu: a label in bold over a description in small type,
// both already in the interface's language; the description is also the item's accessible
// description.
struct MenuEntry {
    QString id;
    ShownText label;
    ShownText description;
};

// An item of the open menu; the active one shows its label in the accent. Hover repaints
// come with the hover attribute, as for every button here.
class MenuItem : public QAbstractButton {
    Q_OBJECT

public:
    MenuItem(const MenuEntry& entry, QWidget* parent);
    const QString& id() const { return id_; }
    void setActive(bool active);
    bool isActive() const { return active_; }
    QSize sizeHint() const override;

signals:
    void stepRequested(int step);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString id_;
    bool active_ = false;
};

// A button with an arrow part that opens a menu above it, right-aligned: the main part keeps
// the action (its object name, its clicks, its enabled state), the arrow opens the menu,
// announces that it has one and whether it is open, and turns its chevron while it is. The
// menu is an overlay of the window through the PopupManager: a press outside closes it,
// Escape closes it and puts the focus back on the arrow; opening puts the focus on the
// active entry. Disabling the button closes its menu.
class SplitButton : public QWidget {
    Q_OBJECT

public:
    enum class Kind { Primary, Secondary };
    SplitButton(Kind kind, const QString& caption, std::vector<MenuEntry> entries, PopupManager* popups,
                QWidget* parent = nullptr);

    QAbstractButton* mainPart() const { return main_; }
    QAbstractButton* arrow() const { return arrow_; }
    // The small line under the caption; the main part's tooltip.
    void setSubLabel(const QString& text);
    void setMainToolTip(const QString& text);
    void setActive(const QString& id);
    // Both parts together; a disabled button closes its menu.
    void setPartsEnabled(bool enabled);
    // The menu spans the button's width instead of its own (at least 280 px).
    void setMenuSpansButton(bool spans) { menuSpansButton_ = spans; }

    bool isMenuOpen() const;
    void openMenu();
    void closeMenu();
    QWidget* menu() const { return menu_; }
    const std::vector<MenuItem*>& items() const { return items_; }

signals:
    void triggered();                    // the main part was clicked
    void chosen(const QString& id);      // a menu entry was clicked

protected:
    void changeEvent(QEvent* event) override;

private:
    void ensureMenu();
    void place();
    void onClosed(QWidget* popup);

    Kind kind_;
    std::vector<MenuEntry> entries_;
    QPointer<PopupManager> popups_;
    QAbstractButton* main_;
    QAbstractButton* arrow_;
    QPointer<QWidget> menu_;
    std::vector<MenuItem*> items_;
    QString active_;
    bool menuSpansButton_ = false;
};

}  // namespace korvani
