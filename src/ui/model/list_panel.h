// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "session/track.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace korvani {

class Session;

// A canonical key name as the user wants it spelled; the identity keeps sharps.
using KeySpeller = std::function<QString(const QString& canonicalKey)>;

struct ListRow {
    QString id;
    QString icon;  // "error", "graphic_eq" or "upload_file"
    QString name;  // the file name
    QString meta;
    bool selected = false;
    std::optional<int> progress;  // shown only while decoding or analysing
    bool removable = false;       // the row's remove button (failed before decoding)
    QString removeLabel;          // "<file name> entfernen"
    // A failed track's "<file name>: <reason>" in full, as its notice said it, for the
    // pointer (tooltip) and a screen reader: the meta line cuts it, and the notice fades.
    QString reason;
};

// The session list in the left column, as texts and states; the widgets draw it.
struct ListPanel {
    QString kicker;      // "TRACKS"
    QString title;       // "Session 07"
    QString readyCount;  // "3 bereit"
    std::vector<ListRow> rows;
    QString emptyTitle;  // set only when there are no tracks
    QString emptyHint;
    bool exportEnabled = false;  // "Session als ZIP"
};

ListPanel listPanel(const std::vector<Track>& tracks, const QString& selectedId, bool exporting,
                    const KeySpeller& spellKey = {});
ListPanel listPanel(const Session& session, const KeySpeller& spellKey = {});

// The meta line of one row: "<tempo> BPM · <key>" for a ready track, else its message.
QString rowMeta(const Track& track, const KeySpeller& spellKey = {});

// The editor heading of a track with decoded audio.
struct TrackHeading {
    QString kicker;  // "TRACK VORBEREITEN"
    QString name;    // file name without its audio extension
    QString meta;    // "3:07 · 44.1 kHz · Stereo · MP3"
    // While the track is queued, decoding or analysing its edits and both buttons are off and
    // the re-analyse button says why.
    bool busy = false;
    QString reanalyzeLabel;  // "Erneut analysieren", "Analyse vorgemerkt", "Analyse läuft …"
};

TrackHeading trackHeading(const Track& track);

}  // namespace korvani
