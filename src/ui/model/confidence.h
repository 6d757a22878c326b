// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "core/analysis/analysis_result.h"

#include <QString>

#include <optional>

namespace korvani {

// What the tempo and key ratings read of a track. The session maps its Track onto this:
// queued, decoding and analyzing are Busy, error is Failed, ready is Ready. `result` is
// the track's latest merged result, or null; it is not owned.
struct TrackAnalysisView {
    enum class Phase { Busy, Ready, Failed };

    Phase phase = Phase::Ready;
    QString message;  // the track's user-facing message
    bool silent = false;
    bool bpmManual = false;
    bool keyManual = false;
    const AnalysisResult* result = nullptr;
};

// The status texts. They ignore the busy rule (analysis_note.h applies it).
struct Track;
// The view of a session track: busy while queued, decoding or analysing, failed in error.
TrackAnalysisView trackAnalysisView(const Track& track);

QString tempoStatus(const TrackAnalysisView& track);
QString keyStatus(const TrackAnalysisView& track);

enum class ConfidenceKind { Tempo, Key };

// The bar value 0 to 100 before display, or none when the bar is hidden (no result, the
// value set by hand, or no key). The tempo value always lies in the range of the tier its
// status text names; the key value is strength × agreement.
std::optional<int> confidenceScore(const TrackAnalysisView& track, ConfidenceKind kind);

struct TierRange {
    int low = 0;
    int high = 0;
};

// The bar range of a tier text, German or English ("Sehr sicher ✓" / "Very confident ✓":
// 85 to 100, ... "Bitte kurz prüfen" / "Please check": 15 to 44); none for other texts.
std::optional<TierRange> confidenceTierRange(const QString& tierText);

// The key score placed into the range of the tier the key status names, so the bar never
// contradicts the text. A text that is no tier leaves the score as it is.
int keyBarValue(int score, const QString& keyStatusText);

// "high" from 65, "mid" from 45, "low" below.
QString tempoBarLevel(int score);

}  // namespace korvani
