// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <QString>

#include <cstddef>

// The analysis job's texts, German; they are also the identities the translation layer
// looks up.
namespace korvani::texts {

inline QString analyzingSection(std::size_t index, std::size_t count) {
    return QStringLiteral("Abschnitt %1/%2 analysieren").arg(index + 1).arg(count);
}
inline QString analysisNotStarted() { return QStringLiteral("Analyse konnte nicht gestartet werden."); }
inline QString analysisTooSlow() {
    return QStringLiteral("Analyse dauert zu lange. BPM und Tonart bitte manuell eingeben.");
}

inline QString outOfMemory() { return QStringLiteral("Out of memory"); }

// Never shown: a stopped job's answer is not wanted by anyone.
inline QString analysisStopped() { return QStringLiteral("stopped"); }

}  // namespace korvani::texts
