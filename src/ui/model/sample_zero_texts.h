// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "session/track.h"
#include "ui/i18n/shown_text.h"

#include <QString>

#include <vector>

namespace korvani {

struct ThresholdChoice {
    double db;
    ShownText label;     // "−60 dB · normal" (typographic minus)
    QString buttonText;  // "−60 dB", the same in both languages
};

// The silence thresholds for Sample 0, in the order the control shows them.
std::vector<ThresholdChoice> thresholdChoices();

// "Sample 0 automatisch · 12.34 ms entfernt" for a track with decoded audio.
ShownText sampleZeroLine(const Track& track);

}  // namespace korvani
