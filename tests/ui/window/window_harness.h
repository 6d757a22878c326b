// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "core/audio/musical_length.h"
#include "session/player.h"
#include "session_harness.h"
#include "ui/window/file_chooser.h"
#include "ui/window/main_window.h"

#include <QPoint>
#include <QStringList>

#include <memory>

namespace korvani::testing {

// Answers the file chooser with preset paths, as a user picking them would.
class FakeFileChooser : public FileChooser {
public:
    void chooseAudioFiles(QWidget*, std::function<void(const QStringList&)> chosen) override {
        ++opened;
        if (!answer.isEmpty()) chosen(answer);
    }
    int opened = 0;
    QStringList answer;
};

// A shown main window over a session whose analysis answers only when told.
struct WindowFixture {
    explicit WindowFixture(const QString& language = QStringLiteral("de"));
    ~WindowFixture();

    // Runs the window's pending refresh.
    void settle();
    // Adds a generated tone of `seconds` named `name` and answers its analysis with a tempo
    // and key, then settles: one ready track.
    void addReadyTrack(const QString& name, double seconds, double bpm, const QString& key);
    template <typename T>
    T* find(const QString& objectName) const {
        return window->findChild<T*>(objectName);
    }

    SessionFixture session;
    FakeFileChooser chooser;
    // Plays into an offline output that nobody renders: the clock stands still.
    std::unique_ptr<Player> player;
    std::unique_ptr<MainWindow> window;
};

// A point in the middle of `slice` on the loop overlay, with the whole track in view.
QPoint inSlice(const QWidget* overlay, const LoopPreviewSegment& slice, const Track& track);

}  // namespace korvani::testing
