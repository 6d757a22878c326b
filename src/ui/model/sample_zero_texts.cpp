// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "ui/model/sample_zero_texts.h"

#include "core/base/rounding.h"
#include "ui/model/model_texts.h"

#include <utility>

namespace korvani {

// Supplies the wording for Sample 0: the selectable silence thresholds, whose short button text is
// cut from the full label, and the line saying how much was removed.
std::vector<ThresholdChoice> thresholdChoices() {
    std::vector<ThresholdChoice> list;
    for (const auto& [db, label] : {std::pair{-72.0, texts::thresholdSensitive()}, std::pair{-60.0, texts::thresholdNormal()},
                                    std::pair{-48.0, texts::thresholdStrict()}})
        list.push_back({db, shown(label), label.section(QStringLiteral("·"), 0, 0).trimmed()});
    return list;
}

ShownText sampleZeroLine(const Track& track) {
    // `start` counts frames: 441 at 44100 Hz gives 10 ms. The audio check comes first because the
    // buffer is read right after it; without audio the line reads zero.
    const double ms = track.hasAudio() && track.buffer->sampleRate > 0
                          ? static_cast<double>(track.start) / track.buffer->sampleRate * 1000.0
                          : 0.0;
    return shown(texts::sampleZeroRemoved(formatFixedTwoDecimals(ms)));
}

}  // namespace korvani
