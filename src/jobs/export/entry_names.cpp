// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "jobs/export/entry_names.h"

#include <QSet>

namespace korvani {

// Keeps original and generated names in one set, so neither kind can collide with the other:
// "a.wav", "a.wav", "a_2.wav" become "a.wav", "a_2.wav", "a_2_2.wav". The extension is matched
// case-sensitively, and a renamed entry ends in ".wav" even if its name did not.
QStringList uniqueEntryNames(const QStringList& names) {
    const QLatin1StringView extension(".wav");
    QSet<QString> taken;
    QStringList unique;
    unique.reserve(names.size());
    for (const QString& name : names) {
        const QString stem = name.endsWith(extension) ? name.chopped(extension.size()) : name;
        QString candidate = name;
        for (int counter = 2; taken.contains(candidate); ++counter)
            candidate = stem + QLatin1Char('_') + QString::number(counter) + extension;
        taken.insert(candidate);
        unique << candidate;
    }
    return unique;
}

}  // namespace korvani
