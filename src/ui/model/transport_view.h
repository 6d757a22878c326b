// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "ui/i18n/shown_text.h"

#include <QString>

namespace korvani {

struct Track;

// What the transport row shows for the selected track: the play button's icon and name, the
// metronome button's state, and the mixer with its read-outs while the metronome is on.
struct TransportView {
    bool playEnabled = false;    // a track with audio is shown, busy or not
    bool playing = false;
    QString playIcon;            // "play_arrow", or "stop" while playing
    ShownText playName;          // "Ab Schnitt abspielen" / "Wiedergabe stoppen"
    bool metronomeEnabled = false;  // a valid tempo on a track that is not busy
    bool metronomeOn = false;
    bool mixerVisible = false;
    int audioVolume = 40;        // slider positions, 0 to 100
    int clickVolume = 60;
    QString audioText;           // "40%": numbers read the same in both languages
    QString clickText;
};

TransportView transportView(const Track* track, bool playing, bool metronomeOn, double audioMix, double clickMix);

// A mix shown on its slider and read-out: × 100, rounded (halves up).
int mixPercent(double mix);

}  // namespace korvani
