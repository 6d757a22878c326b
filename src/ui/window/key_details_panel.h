// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "ui/controls/frames.h"
#include "ui/model/key_details.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QLabel;

namespace korvani {

class Button;
class PopupManager;
class Select;

// The key details popover: "Nah" with the next keys and "Harmonisch" with the harmonic keys,
// each a row of chips that only show (they take no clicks), and the diagnostic notes under
// them. Groups without keys and an empty notes line are hidden. It is an overlay of the
// window, opened and closed through the window's PopupManager.
class KeyDetailsPanel : public PopupFrame {
    Q_OBJECT

public:
    explicit KeyDetailsPanel(QWidget* window);

    void show(const KeyDetails& details);
    // The chips of "key-next" or "key-harmonic", in order.
    QStringList chips(const char* group) const;
    // The lines of "key-sections", in order.
    QStringList sectionLines() const;

private:
    struct Group {
        QWidget* box;
        QWidget* row;
    };
    Group makeGroup(const char* name, const QString& title);
    static void fill(const Group& group, const QStringList& keys);

    Group next_;
    Group harmonic_;
    QWidget* sections_;
    QStringList sectionsShown_;
    QLabel* notes_;
};

// The info button just after the key name and the popover it opens. The button follows the
// width of the shown key name, shows only while the popover has something to show and
// announces whether it is open; the popover is made when first opened and keeps its place
// under the button while the editor scrolls or the window changes size.
class KeyDetailsPopover : public QObject {
    Q_OBJECT

public:
    KeyDetailsPopover(Select* select, PopupManager* popups, QWidget* card);

    // Nothing to show hides the button and closes the popover; otherwise the popover keeps
    // its state, so it stays open across track changes.
    void show(const KeyDetails& details);
    void toggle();
    bool isOpen() const;

    Button* button() const { return button_; }
    KeyDetailsPanel* panel() const { return panel_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeButton();
    void placePanel();
    void watch(bool on);
    void onClosed(QWidget* popup);

    Select* select_;
    QPointer<PopupManager> popups_;
    Button* button_;
    KeyDetailsPanel* panel_ = nullptr;
    KeyDetails details_;
    QList<QPointer<QWidget>> watched_;
};

}  // namespace korvani
