// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "session/about.h"
#include "shell/shell_app.h"

#include <QApplication>
#include <QDir>

// Korvani takes no command-line options: whatever is passed goes to the running copy, which
// ignores it.
int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(korvani::kProgramName));
    QApplication::setApplicationVersion(korvani::programVersion());
    QApplication::setDesktopFileName(QStringLiteral("org.korvani.kvn"));
    QApplication::setQuitOnLastWindowClosed(true);

    korvani::ShellApp shell(korvani::ShellOptions::system());
    if (shell.start(QApplication::arguments(), QDir::currentPath()) == korvani::ShellApp::Outcome::Exit) return 0;
    return QApplication::exec();
}
