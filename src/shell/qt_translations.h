// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <QString>

#include <memory>

class QTranslator;

namespace korvani {

// Qt's own catalogue for the interface's language, installed on the application, so that the
// dialogs Qt draws itself (the file chooser, the save dialog and its overwrite question, the
// message boxes) speak the window's language. English needs none and gets none. When the
// catalogue is not installed on this system, Qt's dialogs stay English and the reason is
// logged; nothing else changes. The translator stays installed while the returned object lives.
std::unique_ptr<QTranslator> installQtTranslations(const QString& language);

}  // namespace korvani
