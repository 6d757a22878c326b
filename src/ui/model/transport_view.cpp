// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "ui/model/transport_view.h"

#include "session/track.h"
#include "ui/model/model_texts.h"

#include <algorithm>
#include <cmath>

namespace korvani {

// Turns the selected track and the playback settings into the state of the transport row. Mix
// values become whole percentages first, and the read-outs are built from those, so slider and
// text agree: 0.125 gives 13 and "13%". Not-a-number counts as 0.
int mixPercent(double mix) {
    const double clamped = std::isnan(mix) ? 0.0 : std::clamp(mix, 0.0, 1.0);
    return static_cast<int>(std::floor(clamped * 100 + 0.5));
}

TransportView transportView(const Track* track, bool playing, bool metronomeOn, double audioMix, double clickMix) {
    TransportView view;
    const bool hasAudio = track != nullptr && track->hasAudio();
    view.playEnabled = hasAudio;
    view.playing = playing;
    view.playIcon = playing ? QStringLiteral("stop") : QStringLiteral("play_arrow");
    view.playName = shown(playing ? texts::stopPlayback() : texts::playFromCut());
    view.metronomeEnabled = hasAudio && tempoValid(track->bpm) && !isBusy(*track);
    // Never marked on over a tempo it cannot click to: while a tempo is being typed the
    // keystrokes on the way ("1", "12" for 120) silence it for a moment, and a finished
    // invalid tempo switches it off (Player).
    view.metronomeOn = metronomeOn && (!hasAudio || tempoValid(track->bpm));
    view.mixerVisible = view.metronomeOn;
    view.audioVolume = mixPercent(audioMix);
    view.clickVolume = mixPercent(clickMix);
    view.audioText = QString::number(view.audioVolume) + QLatin1Char('%');
    view.clickText = QString::number(view.clickVolume) + QLatin1Char('%');
    return view;
}

}  // namespace korvani
