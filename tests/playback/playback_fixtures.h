// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "core/audio/decoded_audio.h"

#include <cstdint>
#include <span>
#include <vector>

namespace korvani::testing {

// Every frame different and never zero: left (i + 1) / 2^20, right its negative, so a
// repeated, skipped or swapped frame shows.
SharedAudio rampAudio(int rate, std::int64_t frames, int channels = 2);
// One value everywhere (mono): what a bus level does to a track shows directly.
SharedAudio constantAudio(int rate, std::int64_t frames, float value);
// A mono sine of `frequency`, amplitude 0.5, phase 0 at frame 0.
SharedAudio sineAudio(int rate, std::int64_t frames, double frequency);

// Frames where sound begins after at least `gap` frames of exact silence (or at frame 0):
// the onsets of clicks over a silent track.
std::vector<std::int64_t> onsets(std::span<const float> signal, int gap = 64);
// Sign changes among `count` samples from `from`: twice the frequency times the duration.
int signChanges(std::span<const float> signal, std::int64_t from, std::int64_t count);

}  // namespace korvani::testing
