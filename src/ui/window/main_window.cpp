// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "ui/window/main_window.h"

#include "session/session.h"

namespace korvani {

MainWindow::MainWindow(Session& session, const QString& language, QWidget* parent)
    : QWidget(parent), session_(session), language_(language) {
    setObjectName(QStringLiteral("main"));
    setWindowTitle(QStringLiteral("Korvani"));
    setMinimumSize(1440, 840);
    resize(1440, 840);
}

MainWindow::~MainWindow() = default;

void MainWindow::bringToFront() {
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

}  // namespace korvani
