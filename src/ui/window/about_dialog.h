// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <QWidget>

class QLabel;
class QPlainTextEdit;

namespace korvani {

class Button;

// "About & licences": a modal card over the window with the libraries we ship and their
// licences. The links show the licence texts compiled into the program inside the card.
// Its opening and closing (close button, backdrop, Escape) go through the popup manager.
class AboutDialog : public QWidget {
    Q_OBJECT

public:
    AboutDialog(QWidget* window, const QString& language);

    QWidget* card() const { return card_; }
    Button* closeButton() const { return close_; }
    // The licence text shown, empty when none is open.
    QString shownLicence() const;
    void showLicence(const QString& resource);

signals:
    void closeRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Covers the window and centres the card at its laid-out size.
    void place();

    QWidget* card_;
    Button* close_;
    QPlainTextEdit* licence_;
};

}  // namespace korvani
