// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <QStringList>

#include <functional>

class QWidget;

namespace korvani {

// The name filter of the file chooser. GTK and portal choosers match patterns case by
// case, so each extension is written to match any capitalisation: *.[mM][pP]3 finds both
// track.mp3 and TRACK.MP3.
QString audioNameFilter();

// Picks several audio files. Answers later, with the chosen paths in order, or not at all
// when the user cancels.
class FileChooser {
public:
    virtual ~FileChooser() = default;
    virtual void chooseAudioFiles(QWidget* parent, std::function<void(const QStringList&)> chosen) = 0;
};

// Qt's file dialog, a new one each time, so choosing the same file again adds it again.
class DialogFileChooser : public FileChooser {
public:
    void chooseAudioFiles(QWidget* parent, std::function<void(const QStringList&)> chosen) override;
};

}  // namespace korvani
