#pragma once

#include "core/base/result.h"
#include "core/analysis/key_scores.h"

#include <optional>
#include <span>

namespace korvani::dsp {

// The mean chroma of a stretch of 44.1 kHz audio, index 0 = C: non-overlapping
// 4096-sample frames (the first centred on sample 0), a Blackman-Harris 62 dB window, the
// 60 loudest spectral peaks between 25 Hz and 3.5 kHz, and a 12-bin HPCP with bass and
// treble normalised apart, its bin 0 at `referenceFrequency` (the pitch of A). No frames
// (an empty stretch) gives no chroma.
Result<std::optional<Chroma>> sectionChroma(std::span<const float> samples, double referenceFrequency);

}  // namespace korvani::dsp
