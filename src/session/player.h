// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "core/base/result.h"
#include "playback/audio_output.h"
#include "playback/metronome.h"
#include "playback/transport.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace korvani {

class Session;
struct Track;

// Playback of the session's selected track and the metronome, on the interface thread. The
// audio output is made on the first play and then kept; the session's own stops (selecting,
// removing, re-analysing, setting Sample 0, exporting) reach the transport through the
// session's playbackStopped. A loop that is fitted again while it plays restarts on its new
// bounds, so what is drawn and what is heard never differ; a tempo edit restarts the clicks
// on the new grid.
class Player : public QObject {
    Q_OBJECT

public:
    using OutputFactory = std::function<Result<std::unique_ptr<AudioOutput>>()>;

    Player(Session& session, OutputFactory makeOutput, QObject* parent = nullptr);
    ~Player() override;

    // The play button: clears every loop (through `clearLoops` when given, which also ends a
    // preview), then stops when something played, else plays the selected track from Sample 0.
    void pressPlay(const std::function<void()>& clearLoops = {});
    // Plays the selected track as it is (from its loop when one is set); the loop previews
    // use this. Shows "Wiedergabe nicht möglich: …" when the output fails.
    void play();
    void stop();
    bool playing() const;

    // The metronome button: flips it for a selected track with audio and a valid tempo. A
    // finished tempo that is not valid switches it off: it does not come back on by itself
    // when a valid tempo follows.
    void pressMetronome();
    bool metronomeOn() const { return metronomeOn_; }
    double audioMix() const { return audioMix_; }
    double clickMix() const { return clickMix_; }
    void setAudioMix(double mix);
    void setClickMix(double mix);

    // The frame heard now of the playing track, none when nothing plays.
    std::optional<double> playhead() const;
    // The output, once made (tests drive an offline one).
    AudioOutput* output() const { return output_.get(); }

signals:
    // Playing or stopped, metronome on or off, a mix value: refresh the transport controls.
    void stateChanged();
    // Each display frame while playing: redraw the play head.
    void frame();
    // The audio output could not play: the notice "Wiedergabe nicht möglich: <why>", whose
    // words the window decides by the failure's kind (the device library's stay as they are).
    void playbackFailed(const Error& error);

private:
    bool ensureOutput();
    void onStopped();
    void onTrackChanged(const QString& id);
    void onTempoFinished(const QString& id);
    void switchMetronome(bool on);
    void onFrame();
    void syncPump();
    PlaybackTrack playbackTrack(const Track& track) const;

    Session& session_;
    OutputFactory makeOutput_;
    std::unique_ptr<AudioOutput> output_;
    std::unique_ptr<Metronome> metronome_;
    std::unique_ptr<Transport> transport_;
    QTimer pump_;
    QTimer frame_;
    bool metronomeOn_ = false;
    bool replacing_ = false;  // play() stopping what played before it starts anew
    double audioMix_ = kDefaultAudioMix;
    double clickMix_ = kDefaultClickMix;
    // What the running playback was started with, to see what an edit moved.
    PlaybackTrack started_;
};

}  // namespace korvani
