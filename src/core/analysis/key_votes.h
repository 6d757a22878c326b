// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "core/analysis/analysis_result.h"

#include <QString>

#include <vector>

namespace korvani {

// Below this strength the detectors found practically no tonal evidence: no key is given.
inline constexpr double kMinKeyStrength = 0.3;

// One key-detector run on one tonal section.
struct KeyEstimate {
    QString key;    // note as the detector returns it ("Bb", "C#", "Eb", ...)
    QString scale;  // "major" or "minor"
    double strength = 0;
    double weight = 0;  // the section's audible seconds
    QString name;       // a ready key name, used instead of key/scale when not empty
};

// The name an estimate votes for: canonical, or empty when it names no key.
QString estimateName(const KeyEstimate& estimate);

// Estimates vote with strength × weight; the best-voted name is the candidate and becomes
// the key unless its weighted strength is below kMinKeyStrength. Equal votes go by name
// in character order. An ambiguous but credible candidate is still the key; the rating
// (key_evidence.h) tells the user how far to trust it.
KeySummary summarizeKeys(const std::vector<KeyEstimate>& estimates);

}  // namespace korvani
