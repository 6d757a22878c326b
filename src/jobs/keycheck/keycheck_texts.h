// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <QString>

// The key cross-check's texts, German; they are also the identities the translation layer
// looks up.
namespace korvani::texts {

inline QString keyCheckTooSlow() { return QStringLiteral("Zusätzliche Tonartanalyse dauert zu lange."); }
inline QString keyCheckNotStarted() { return QStringLiteral("Zusätzliche Tonartanalyse konnte nicht gestartet werden."); }

}  // namespace korvani::texts
