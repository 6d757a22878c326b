// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace korvani {

// The window's popups (select lists, the key details, the profile menus, the About card) as
// overlays inside the window: one open at a time, Escape closes the topmost, a press outside
// it closes it, and the focus goes back to where it was when the popup opened (the opener
// when the keyboard opened it; after a pointer click, wherever the focus rested, never a
// button the user did not reach). A modal popup also keeps the keys and the focus from
// reaching the window behind it.
class PopupManager : public QObject {
    Q_OBJECT

public:
    explicit PopupManager(QWidget* window);

    struct Options {
        bool modal = false;
        // For a modal popup: the part that counts as inside; a press elsewhere (on its
        // backdrop) closes it. The popup itself when null.
        QWidget* card = nullptr;
        // The widget that takes the focus when it opens; the first focusable child when null.
        QWidget* initialFocus = nullptr;
    };

    // Shows `popup` (a child of the window, placed by the caller) over everything else.
    void open(QWidget* popup, QWidget* opener, Options options);
    void open(QWidget* popup, QWidget* opener) { open(popup, opener, Options{}); }
    void close(QWidget* popup);
    void closeAll();
    bool isOpen(const QWidget* popup) const;
    QWidget* top() const;

signals:
    void closed(QWidget* popup);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry {
        QPointer<QWidget> popup;
        QPointer<QWidget> opener;
        QPointer<QWidget> previousFocus;  // the focus when it opened, none when elsewhere
        Options options;
    };
    const Entry* topEntry() const;
    void handBackFocus(const Entry& entry);
    bool insideTop(QPoint globalPosition) const;

    QWidget* window_;
    std::vector<Entry> open_;
};

}  // namespace korvani
