// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QTimer>

namespace korvani::cli {

// One line on standard error that redraws itself: files done of all, files per minute and
// the time left. Drawn only when standard error is a terminal; a log or a pipe gets nothing.
class ProgressBar {
public:
    // `skipped` files were done before this run (resumed) and count as done, not as speed.
    ProgressBar(int total, int skipped);
    ~ProgressBar();

    void setDone(int done);
    // Takes the bar off its line before something else is written to the same terminal
    // (the lines themselves, when standard output is one too); the next setDone draws it.
    void clear();
    // Draws the last state and ends the line.
    void finish();

    // The line for a terminal `width` characters wide (what is drawn; tests read it).
    static QString line(int done, int total, int doneHere, double elapsedSeconds, int width);

private:
    void draw();

    bool enabled_;
    bool sharesTerminal_;  // standard output goes to a terminal too
    int total_;
    int skipped_;
    int done_;
    bool finished_ = false;
    QElapsedTimer clock_;
    QTimer tick_;  // keeps the time left moving while a long file runs
};

}  // namespace korvani::cli
