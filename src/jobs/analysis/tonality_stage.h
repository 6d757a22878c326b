// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include "core/base/result.h"
#include "core/analysis/tonal_stage.h"
#include "dsp/tonal/key.h"

#include <QString>

#include <functional>
#include <optional>
#include <span>
#include <stop_token>
#include <vector>

namespace korvani {

// The measurements the tonal stage takes, as narrow steps so the stage's bookkeeping can be
// exercised apart from the signal processing. A step fails by throwing; the stage records
// the exception's text.
struct TonalDetectors {
    // Per-frame running tuning of a window (TuningFrequencyExtractor, hop 2048).
    std::function<std::vector<float>(std::span<const float> window, int frameSize)> tuning;
    // Mean chroma of a section, index 0 = C, with A at `reference` Hz; none without frames.
    std::function<std::optional<Chroma>(std::span<const float> section, double reference)> chroma;
    // The key extractor's averaged 36-bin PCP of a section, which does not depend on the
    // profile, and the key of that PCP for one profile.
    std::function<std::vector<float>(std::span<const float> section, double reference)> keyPcp;
    std::function<dsp::KeyResult(std::span<const float> pcp, dsp::KeyProfile profile)> key;
};

// Our Essentia-faithful implementations with the stage's parameters.
TonalDetectors standardTonalDetectors();

struct TonalStageOptions {
    // Sections are independent and give exactly the single-thread result side by side.
    // 0 spreads them over the usable cores (sectionThreads); a count above 0 is used as is.
    int threads = 0;
    // Raised when the answer is no longer wanted: no further section starts and the stage
    // fails with "stopped".
    std::stop_token stop = {};
    TonalDetectors detectors = standardTonalDetectors();
};

// value, label ("Abschnitt 2/7 analysieren")
using TonalProgress = std::function<void(double value, const QString& label)>;

// Key and tuning of a mono 44100 Hz signal in 15-second sections: per audible section the
// tuning on 5-second windows at two resolutions, the mean chroma at that tuning, and, when
// the chroma is tonal enough, the key with the profiles "bgate", "krumhansl" and
// "temperley"; then all sections vote (composeTonalStage). Progress is reported on the
// calling thread before each section, in order, at 35 + 60 × i ÷ m. Failing measurements
// are recorded in the fields; the stage itself fails only for unusable section parameters.
// `onProgress` must not throw.
Result<TonalStageFields> analyzeTonality(std::span<const float> mono44100, const TonalProgress& onProgress,
                                         const TonalStageOptions& options = {});

}  // namespace korvani
