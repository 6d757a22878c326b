// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "window_harness.h"

#include <QCoreApplication>
#include <QTest>

namespace korvani::testing {

WindowFixture::WindowFixture(const QString& language) {
    window = std::make_unique<MainWindow>(WindowServices{*session.session, chooser, nullptr, KeySpelling::Sharp, "1.1.0"},
                                          language);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get())) qWarning("the window was not exposed");
}

WindowFixture::~WindowFixture() = default;

void WindowFixture::settle() {
    session.settle();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

}  // namespace korvani::testing
