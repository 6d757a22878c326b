// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace korvani {

// One whole text the English interface knows: the German text the program shows and what
// English shows instead.
struct TranslationEntry {
    QString german;
    QString english;
};

// Every whole text with its English form, in the order the interface's parts show them.
// Texts a texts header defines are taken from there, so the identity is written once.
const std::vector<TranslationEntry>& translationTable();

// The English form of a whole German text, or none when the table does not know it.
std::optional<QString> tableTranslation(const QString& german);

}  // namespace korvani
