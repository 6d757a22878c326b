// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace korvani {

// Which chooser a filter is for. Our own dialog shows the filter as it is written and matches
// names without regard to case, so it gets the plain patterns a person reads
// ("Audio (*.mp3 *.wav …)"). The desktop's chooser (GTK) shows only the name before the
// patterns and matches them letter by letter, so each extension is written to match any
// capitalisation there: *.[mM][pP]3 finds both track.mp3 and TRACK.MP3.
enum class ChooserKind { OwnDialog, Desktop };

// The name filter of the file chooser: the accepted audio extensions.
QString audioNameFilter(ChooserKind kind);

// Picks several audio files. Answers later, with the chosen paths in order, or not at all
// when the user cancels.
class FileChooser {
public:
    virtual ~FileChooser() = default;
    virtual void chooseAudioFiles(QWidget* parent, std::function<void(const QStringList&)> chosen) = 0;
};

// The desktop's own chooser where the platform offers one (through Qt's file dialog), our
// AudioFileDialog elsewhere; a new dialog each time, so choosing the same file again adds it
// again. The folder last shown is shown again.
class DialogFileChooser : public FileChooser {
public:
    DialogFileChooser();
    ~DialogFileChooser() override;
    void chooseAudioFiles(QWidget* parent, std::function<void(const QStringList&)> chosen) override;

private:
    bool openDesktopChooser(QWidget* parent, const std::function<void(const QStringList&)>& chosen);
    void openOwnChooser(QWidget* parent, std::function<void(const QStringList&)> chosen);

    std::optional<bool> desktopChooser_;  // found out at the first choice, fixed for the run
    // Shared with the open dialog, which may outlive this chooser at the end of the run.
    std::shared_ptr<QString> lastFolder_;
};

}  // namespace korvani
