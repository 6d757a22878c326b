// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <QString>

// The export job's texts, German; they are also the identities the translation layer
// looks up.
namespace korvani::texts {

inline QString exportNotStarted() { return QStringLiteral("Export konnte nicht gestartet werden."); }
inline QString noExportableTrack() { return QStringLiteral("Kein exportierbarer Track."); }
inline QString zipNotWritten() { return QStringLiteral("Das ZIP-Archiv konnte nicht geschrieben werden."); }
inline QString zipTooLarge() { return QStringLiteral("Das ZIP-Archiv ist zu groß."); }

}  // namespace korvani::texts
