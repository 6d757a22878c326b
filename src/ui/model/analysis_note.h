// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "ui/i18n/shown_text.h"
#include "ui/model/confidence.h"

#include <QString>

#include <optional>

namespace korvani {

// The hover title of the tempo status when the second method disagrees by more than 1 BPM
// and did not confirm the tempo: "Zweites Verfahren: {value} BPM". A detail, never a
// warning.
std::optional<QString> secondTempoHint(const TrackAnalysisView& track);

// The note line under the tempo and key cards: the busy track's message with " …", a
// failed track's message, or the checks (" · "-joined) and the warnings (blank-joined),
// the two parts joined by " · ".
QString analysisNote(const TrackAnalysisView& track);

struct ConfidenceBar {
    int value = 0;        // filled width in per cent; for the key bar already placed in its tier
    QString level;        // "high", "mid", "low" for tempo; "evidence" for key
    ShownText title;      // tooltip, and for the key bar also its accessible name
    ShownText valueText;  // what the meter reads as its value: the key bar's tier, else empty
};

// Everything the editor shows about the analysis of the selected track, in the interface's
// language. While the track is busy both statuses read "Analyse läuft" and both bars are
// hidden, even when it still holds an earlier result.
struct AnalysisDisplay {
    ShownText tempoStatus;
    std::optional<ShownText> tempoHint;
    ShownText keyStatus;
    std::optional<ConfidenceBar> tempoBar;
    std::optional<ConfidenceBar> keyBar;
    ShownText note;
};

AnalysisDisplay analysisDisplay(const TrackAnalysisView& track);

}  // namespace korvani
