// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringList>

namespace korvani::cli {

struct Inputs {
    QStringList files;
    QStringList problems;  // folders that could not be read, one sentence each
};

// The files the paths name, in the order given: a file as it is (the import refuses what it
// cannot take, with the window's own messages), a folder as the audio files in it whose
// names the window accepts, sorted by path, with those of its subfolders when `recursive`.
// Hidden files and folders are left out (sample packs carry "._" resource files by the
// hundred); a folder reached twice through links is walked once.
Inputs expandInputs(const QStringList& paths, bool recursive);

}  // namespace korvani::cli
