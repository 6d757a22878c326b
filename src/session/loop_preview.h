// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <QObject>
#include <QString>

namespace korvani {

class Player;
class Session;

// Loop previews: a bar range of the selected track played as a loop. A preview sets that
// track's loop to the range's exact bounds (every other loop off) and plays; clearing
// switches every loop off. The preview stays marked for its track when another track is
// selected, so coming back shows its range active again.
class LoopPreview : public QObject {
    Q_OBJECT

public:
    LoopPreview(Session& session, Player& player, QObject* parent = nullptr);

    // Plays [startSample, endSample) of the selected track as a loop, starting no earlier
    // than Sample 0 and ending no later than the last frame. False, with nothing changed,
    // without a selected track with audio, with a tempo off the grid's range or for a range
    // shorter than two frames.
    bool preview(double startSample, double endSample);
    // Every loop off and its bounds reset; no preview active. Playback goes on.
    void clearLoopOnly();
    // As clearLoopOnly, and playback stops when it was the preview's track that played.
    void stopPreview();

    // The preview is active and belongs to this track.
    bool activeFor(const QString& trackId) const { return !track_.isEmpty() && track_ == trackId; }

signals:
    // The preview or the loops changed: refresh the transport and redraw.
    void changed();

private:
    Session& session_;
    Player& player_;
    QString track_;  // the active preview's track, empty for none
};

}  // namespace korvani
