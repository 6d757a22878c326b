// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "ui/model/confidence.h"

#include "session/track.h"

#include "core/base/rounding.h"
#include "core/analysis/decision_texts.h"
#include "core/analysis/key_evidence.h"
#include "core/analysis/key_names.h"

namespace korvani {
namespace {

// Rates how sure the analysis is of a track's tempo and key, as a status text and as a bar number.
// trackAnalysisView reduces a session track to the fields the ratings read; tempoStatus and
// keyStatus then choose the text and confidenceScore the number. The key number is raw until
// keyBarValue moves it into the tier of its text, while the tempo number is placed at once by
// tier, which spreads a fraction over a range. The thresholds stand in both tempo functions and
// have to change together.
int tier(int low, int high, double value) {
    return static_cast<int>(roundHalfUpToInt(low + (high - low) * clampUnit(value)));
}

}  // namespace

QString tempoStatus(const TrackAnalysisView& track) {
    // A tempo set by hand wins over everything below, even over a failed analysis.
    if (track.bpmManual) return texts::setManually();
    if (!track.result)
        return track.phase == TrackAnalysisView::Phase::Failed ? texts::setItManually() : texts::analyzing();
    const AnalysisResult& r = *track.result;
    if (r.bpm == 0) return texts::setItManually();
    // Spread comes before consensus, so a varying tempo asks for a check even when tempoConsensus
    // is set.
    if (r.spread > 2) return texts::pleaseCheck();
    if (r.tempoConsensus) return texts::veryConfident();
    if (r.tempoConfidence >= 1.5) return texts::confidentlyDetected();
    if (r.tempoConfidence >= 1) return texts::goodAgreement();
    return texts::pleaseCheck();
}

QString keyStatus(const TrackAnalysisView& track) {
    if (track.keyManual) return texts::setManually();
    if (!track.result)
        return track.phase == TrackAnalysisView::Phase::Failed ? texts::setItManually() : texts::analyzing();
    return keyEvidenceStatus(*track.result);
}

std::optional<int> confidenceScore(const TrackAnalysisView& track, ConfidenceKind kind) {
    if (!track.result) return std::nullopt;
    const AnalysisResult& r = *track.result;
    if (kind == ConfidenceKind::Key) {
        if (track.keyManual || canonicalKey(r.key).isEmpty()) return std::nullopt;
        // The factors multiply, so one weak factor is enough to lower the score: strength 0.8 and
        // agreement 0.5 give 40.
        return static_cast<int>(roundHalfUpToInt(100 * clampUnit(r.keyStrength) * clampUnit(r.keyAgreement)));
    }
    if (track.bpmManual) return std::nullopt;
    const double c = r.tempoConfidence;
    // Same order as tempoStatus, so the bar sits in the range of the tier the text names.
    if (r.spread > 2) return tier(15, 44, c / 3.5);
    // Inside this tier the confidence only moves the bar: 1.75 is half of 3.5, so 85 + 7.5 = 92.5
    // becomes 93.
    if (r.tempoConsensus) return tier(85, 100, c / 3.5);
    // The start of the tier is subtracted first: 2.5 gives (2.5 − 1.5) / 2 = 0.5, so 65 + 9.5 =
    // 74.5 becomes 75.
    if (c >= 1.5) return tier(65, 84, (c - 1.5) / 2);
    if (c >= 1) return tier(45, 64, (c - 1) / 0.5);
    return tier(15, 44, c);
}

std::optional<TierRange> confidenceTierRange(const QString& tierText) {
    struct Tier {
        QString german;
        const char* english;
        TierRange range;
    };
    // These ranges repeat the bounds used in confidenceScore. If only one place changes, a key bar
    // and a tempo bar with the same text no longer share a range.
    const Tier tiers[] = {
        {texts::veryConfident(), "Very confident ✓", {85, 100}},
        {texts::confidentlyDetected(), "Confidently detected", {65, 84}},
        {texts::goodAgreement(), "Good agreement", {45, 64}},
        {texts::pleaseCheck(), "Please check", {15, 44}},
    };
    for (const Tier& t : tiers)
        if (tierText == t.german || tierText == QString::fromUtf8(t.english)) return t.range;
    return std::nullopt;
}

int keyBarValue(int score, const QString& keyStatusText) {
    const auto range = confidenceTierRange(keyStatusText);
    if (!range) return score;
    // A score of 40 in the tier 45 to 64 gives 45 + 19 × 0.4 = 52.6, so the bar shows 53.
    return static_cast<int>(roundHalfUpToInt(range->low + (range->high - range->low) * score / 100.0));
}

QString tempoBarLevel(int score) {
    if (score >= 65) return QStringLiteral("high");
    if (score >= 45) return QStringLiteral("mid");
    return QStringLiteral("low");
}

TrackAnalysisView trackAnalysisView(const Track& track) {
    TrackAnalysisView view;
    view.phase = isBusy(track)                          ? TrackAnalysisView::Phase::Busy
                 : track.status == TrackStatus::Error ? TrackAnalysisView::Phase::Failed
                                                      : TrackAnalysisView::Phase::Ready;
    view.message = track.message;
    view.silent = track.silent;
    view.bpmManual = track.bpmManual;
    view.keyManual = track.keyManual;
    // The view borrows the result without copying it, so it must not be used after the track is
    // gone or its result is replaced.
    view.result = track.result ? &*track.result : nullptr;
    return view;
}

}  // namespace korvani
