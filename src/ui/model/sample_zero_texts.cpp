// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "ui/model/sample_zero_texts.h"

#include "core/base/rounding.h"
#include "ui/model/model_texts.h"

namespace korvani {

// Supplies the threshold choices for Sample 0 and the line that tells how much was cut before it.
// The choices are built on the first call and then shared by reference, while the line is computed
// from the track on each call.
const std::vector<ThresholdChoice>& thresholdChoices() {
    static const std::vector<ThresholdChoice> choices = [] {
        std::vector<ThresholdChoice> list{
            {-72.0, texts::thresholdSensitive(), {}},
            {-60.0, texts::thresholdNormal(), {}},
            {-48.0, texts::thresholdStrict(), {}},
        };
        // Takes what stands before the first middle dot: "−60 dB · normal" gives "−60 dB".
        for (auto& choice : list) choice.buttonText = choice.label.section(QStringLiteral("·"), 0, 0).trimmed();
        return list;
    }();
    return choices;
}

QString sampleZeroLine(const Track& track) {
    // A start of 4410 frames at 44100 Hz is 100 ms.
    const double ms = track.hasAudio() && track.buffer->sampleRate > 0
                          ? static_cast<double>(track.start) / track.buffer->sampleRate * 1000.0
                          : 0.0;
    return texts::sampleZeroRemoved(formatFixedTwoDecimals(ms));
}

}  // namespace korvani
