// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "session/track.h"
#include "ui/i18n/shown_text.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace korvani {

class Session;

// A canonical key name as the user wants it spelled; the identity keeps sharps.
using KeySpeller = std::function<QString(const QString& canonicalKey)>;

// Every text here is decided for the interface: the file name is data, the others are
// in the interface's language.
struct ListRow {
    QString id;
    QString icon;    // "error", "graphic_eq" or "upload_file"
    ShownText name;  // the file name
    ShownText meta;
    bool selected = false;
    std::optional<int> progress;  // shown only while decoding or analysing
    bool removable = false;       // the row's remove button (failed before decoding)
    ShownText removeLabel;        // "<file name> entfernen"
    // A failed track's "<file name>: <reason>" in full, as its notice said it, for the
    // pointer (tooltip) and a screen reader: the meta line cuts it, and the notice fades.
    ShownText reason;
};

// The session list in the left column, as texts and states; the widgets draw it.
struct ListPanel {
    ShownText kicker;      // "TRACKS"
    ShownText title;       // "Session 07"
    QString count;         // "07", the number in the title
    ShownText readyCount;  // "3 bereit"
    std::vector<ListRow> rows;
    ShownText emptyTitle;  // set only when there are no tracks
    ShownText emptyHint;
    bool exportEnabled = false;  // "Session als ZIP"
};

ListPanel listPanel(const std::vector<Track>& tracks, const QString& selectedId, bool exporting,
                    const KeySpeller& spellKey = {});
ListPanel listPanel(const Session& session, const KeySpeller& spellKey = {});

// The meta line of one row: "<tempo> BPM · <key>" for a ready track, else its message.
ShownText rowMeta(const Track& track, const KeySpeller& spellKey = {});

// The editor heading of a track with decoded audio.
struct TrackHeading {
    ShownText kicker;  // "TRACK VORBEREITEN"
    ShownText name;    // file name without its audio extension: data
    ShownText meta;    // "3:07 · 44.1 kHz · Stereo · MP3"
    // While the track is queued, decoding or analysing its edits and both buttons are off and
    // the re-analyse button says why.
    bool busy = false;
    ShownText reanalyzeLabel;  // "Erneut analysieren", "Analyse vorgemerkt", "Analyse läuft …"
};

TrackHeading trackHeading(const Track& track);

}  // namespace korvani
