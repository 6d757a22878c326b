// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "core/analysis/key_evidence.h"

#include "core/analysis/decision_texts.h"
#include "core/analysis/key_names.h"

#include <algorithm>
#include <cmath>

namespace korvani {
namespace {

// Rates how far the detected key can be relied on and turns the rating into a tier text.
// keyEvidence limits agreement, strength and margin to 0 to 1, gets the share of agreeing sections
// from sectionAgreement and tests the tiers from strictest to weakest, so the first match wins.
// sectionAgreement compares names exactly and therefore needs a key that is already canonical.
double sectionAgreement(const AnalysisResult& result, const QString& key) {
    double all = 0;
    double matching = 0;
    for (const TonalSegment& segment : result.tonalSegments) {
        const QString segmentKey = canonicalKey(segment.key);
        if (segmentKey.isEmpty() || !segment.analysis) continue;
        const double active = segment.analysis->activeSeconds;
        if (!std::isfinite(active) || active <= 0) continue;
        all += active;
        if (segmentKey == key) matching += active;
    }
    // Sections of 30 and 10 active seconds, of which only the first names the key, give 30 / 40 =
    // 0.75. Without a usable section the record's overall agreement stands in, which also avoids
    // dividing by zero.
    return all > 0 ? matching / all : clampUnit(result.keyAgreement);
}

}  // namespace

double clampUnit(double value) { return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0; }

KeyEvidence keyEvidence(const AnalysisResult& result) {
    const QString key = canonicalKey(result.key);
    if (key.isEmpty()) return KeyEvidence::NoKey;
    const double a = clampUnit(result.keyAgreement);
    const double s = clampUnit(result.keyStrength);
    const double m = clampUnit(result.keyMargin);
    const double g = sectionAgreement(result, key);
    const bool consensus = result.keyConsensus.value_or(false);
    if (result.keyConflict.value_or(false)) return KeyEvidence::Check;
    // Without consensus, agreement 0.72, strength 0.65, section share 0.92 and margin 0.12 reach
    // this tier; with margin 0.09 they drop to Sure.
    if (a >= 0.60 && s >= 0.60 && g >= 0.80 &&
        ((consensus && m >= 0.03) || (g >= 0.90 && a >= 0.70 && m >= 0.10)))
        return KeyEvidence::VerySure;
    if (a >= 0.55 && s >= 0.55 && g >= 0.70 && (consensus || m >= 0.08)) return KeyEvidence::Sure;
    if (a >= 0.50 && s >= 0.50 && g >= 0.55) return KeyEvidence::Good;
    return KeyEvidence::Check;
}

QString keyEvidenceStatus(const AnalysisResult& result) {
    switch (keyEvidence(result)) {
        case KeyEvidence::NoKey: return texts::keyAmbiguous();
        case KeyEvidence::Check: return texts::pleaseCheck();
        case KeyEvidence::Good: return texts::goodAgreement();
        case KeyEvidence::Sure: return texts::confidentlyDetected();
        case KeyEvidence::VerySure: return texts::veryConfident();
    }
    return texts::pleaseCheck();
}

}  // namespace korvani
