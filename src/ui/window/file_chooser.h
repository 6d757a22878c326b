// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <QStringList>

#include <functional>

class QWidget;

namespace korvani {

// Which chooser a filter is for. Qt's own dialog shows the filter as it is written and
// matches names without regard to case, so it gets the plain patterns a person reads
// ("Audio (*.mp3 *.wav …)"). The desktop's chooser (GTK) shows only the name before the
// patterns and matches them letter by letter, so each extension is written to match any
// capitalisation there: *.[mM][pP]3 finds both track.mp3 and TRACK.MP3.
enum class ChooserKind { QtDialog, Desktop };

// The name filter of the file chooser: the accepted audio extensions.
QString audioNameFilter(ChooserKind kind);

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
