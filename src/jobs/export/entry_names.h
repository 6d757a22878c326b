// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <QSet>
#include <QStringList>

namespace korvani {

// Archive entry and exported file names handed out one at a time, in item order: a name
// already taken by an earlier entry gets "_2", "_3", … before its final ".wav" (the counter
// starts at 2 for every item). Names count as taken regardless of letter case and Unicode
// normalisation, because the default disks of macOS and Windows store Loop.wav and loop.wav
// as one file; the first of them keeps its name as it is. A counter that would push a name
// past 255 UTF-8 bytes shortens the part before the key and tempo instead.
class EntryNames {
public:
    QString take(const QString& name);

private:
    QSet<QString> taken_;  // identities (fileNameIdentity)
};

// The names of a whole list of items at once, as EntryNames gives them.
QStringList uniqueEntryNames(const QStringList& names);

// What a case-insensitive, normalisation-insensitive disk compares two names by.
QString fileNameIdentity(const QString& name);

}  // namespace korvani
