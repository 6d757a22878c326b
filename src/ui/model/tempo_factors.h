// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "ui/i18n/shown_text.h"

#include <QString>

#include <array>
#include <optional>

namespace korvani {

// One button of the tempo card: the tempo becomes bpm × numerator ÷ denominator
// (Session::multiplyBpm rounds and limits it). Buttons of one group are drawn as one
// segmented control with the group's accessible name; a new ratio is one more row.
struct TempoFactor {
    const char* id;  // the button's object name
    QString label;
    QString (*tooltip)();  // German, as every text
    int numerator;
    int denominator;
    int group;  // index into tempoFactorGroups()
};

const std::array<TempoFactor, 4>& tempoFactors();

// The accessible names of the groups, in the order the card lays them out.
const std::array<QString (*)(), 2>& tempoFactorGroups();

struct Track;

// The one-click fine measurement under the tempo field: "Feinmessung: 148 BPM". Shown when the
// track is not busy, its analysis offers a fine tempo (AnalysisResult::fineTempo) and the
// track's tempo is not that already; a click sets `bpm` as if typed.
struct FineTempoChip {
    ShownText text;
    double bpm = 0;
};
std::optional<FineTempoChip> fineTempoChip(const Track& track);

}  // namespace korvani
