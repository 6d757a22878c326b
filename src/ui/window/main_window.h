// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <QWidget>

namespace korvani {

class Session;

// The one window of the program ("main"): header bar, session list, editor, status bar, with
// the notice and the About dialog floating above them.
class MainWindow : public QWidget {
    Q_OBJECT

public:
    MainWindow(Session& session, const QString& language, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Un-minimizes the window and gives it the keyboard focus (a second launch asks this).
    void bringToFront();

private:
    Session& session_;
    QString language_;
};

}  // namespace korvani
