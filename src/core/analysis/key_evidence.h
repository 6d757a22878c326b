// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "core/analysis/analysis_result.h"

#include <QString>

namespace korvani {

// How far the user can rely on the detected key. A rating, not a probability.
enum class KeyEvidence { NoKey, Check, Good, Sure, VerySure };

// A result without key is NoKey; a key that conflicts with the cross-check, or whose
// strength is below 0.5, is always Check. The section agreement is the share of audible
// seconds of the keyed tonal sections that name the result's key.
KeyEvidence keyEvidence(const AnalysisResult& result);

// The tier text: "Sehr sicher ✓", "Sicher erkannt", "Gute Übereinstimmung", "Bitte kurz
// prüfen", or "Tonart nicht eindeutig" without key.
QString keyEvidenceStatus(const AnalysisResult& result);

// Limits a rating input to 0 to 1; anything not finite counts 0.
double clampUnit(double value);

}  // namespace korvani
