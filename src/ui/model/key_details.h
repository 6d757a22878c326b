// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "core/analysis/key_names.h"
#include "ui/i18n/shown_text.h"

#include <QString>
#include <QStringList>

namespace korvani {

struct Track;

// What the key details panel shows for the selected track: the measured tuning, the next
// keys, the harmonic keys (in the chosen spelling) and the diagnostic notes. While the track
// is busy there is nothing, so the info button hides and the panel closes.
struct KeyDetails {
    QString tuning;      // "440 Hz", or empty
    QStringList next;    // two most likely detected keys besides the key now set
    QStringList harmonic;  // relative key and both fifth neighbours
    // Only when the tonal sections found different keys: one line per run of neighbouring
    // sections with the same key, "0:00–1:15 · A Minor", in time order.
    QStringList sections;
    ShownText notes;     // " · "-joined, or empty
    bool hasContent() const {
        return !next.isEmpty() || !harmonic.isEmpty() || !sections.isEmpty() || !notes.isEmpty();
    }
};

KeyDetails keyDetails(const Track& track, bool busy, KeyNotation notation);

// "m:ss", seconds rounded down (a section from 0:14.9 starts at 0:14).
QString minutesAndSeconds(double seconds);

}  // namespace korvani
