// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later
//
// Our own chain of the reference-following steps; the HPCP method is E. Gómez, "Tonal
// description of polyphonic audio for music content processing", INFORMS Journal on
// Computing 18(3), 2006.
#pragma once

#include <array>
#include <optional>
#include <span>

namespace korvani::dsp {

// Twelve pitch-class strengths, index 0 = C.
using Chroma = std::array<double, 12>;

// The mean chroma of a stretch of 44.1 kHz audio: non-overlapping 4096-sample frames (the
// first centred on sample 0), a Blackman-Harris 62 dB window, the 60 loudest spectral peaks
// between 25 Hz and 3.5 kHz, and a 12-bin HPCP with bass and treble normalised apart, its
// bin 0 at `referenceFrequency` (Hz, > 0: the pitch of A). An empty stretch has no frames
// and so no chroma. Throws std::invalid_argument for a reference outside its range.
std::optional<Chroma> sectionChroma(std::span<const float> samples, double referenceFrequency);

}  // namespace korvani::dsp
