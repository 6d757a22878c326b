// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "session/folder_listing.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace korvani {

// The rules of the window's own file chooser, the one shown where the platform has none
// (Qt's own dialog cannot list names that are not UTF-8). Paths here keep such bytes as
// pathFromNative does; what a person reads is made with shownPath.

// What a folder shows: its folders and the files with an audio extension in any letter case
// (a pipe or a device named like one too, so that choosing it gets the import's message),
// without hidden names; folders first, then the files, each in the order a person sorts
// names (letter case aside, numbers by value).
QList<FolderEntry> chooserEntries(QList<FolderEntry> entries, bool showHidden);

// The names typed into the file-name field: several in double quotes ("a.wav" "b.wav"),
// else the whole text as one name.
QStringList typedNames(const QString& text);
// The field's text for chosen names, as typedNames reads it back.
QString fieldText(const QStringList& names);

// A typed name as a path: absolute, from the home folder (~/…) or inside `folder`.
QString typedPath(const QString& folder, const QString& typed);

// The folder and every folder above it, the folder itself first.
QStringList folderChain(const QString& folder);
QString parentFolder(const QString& folder);

// A file's size and time as the list shows them, the same in both languages.
QString sizeText(qint64 bytes);
QString modifiedText(const QDateTime& time);

// What Open does with the field's text.
struct ChooserAnswer {
    enum class What {
        Nothing,  // nothing typed
        Enter,    // one folder: show it
        Choose,   // files (or pipes, devices) to add, in the order typed
        Missing,  // a name that is not there: `missing` as typed
    };
    What what = What::Nothing;
    QString folder;
    QStringList files;
    QString missing;
};
// `folder` is the one shown. A name read with U+FFFD where the listing kept a byte (typed
// from what the list shows) stands for the one entry of its folder that shows so.
ChooserAnswer chooserAnswer(const QString& folder, const QString& text);

}  // namespace korvani
