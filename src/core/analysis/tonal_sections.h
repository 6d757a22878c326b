// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "core/base/result.h"
#include "core/analysis/sample_range.h"

#include <cstdint>
#include <span>
#include <vector>

namespace korvani {

// Back-to-back sections of `seconds`; a last section under 3 s joins the one before, so no
// sample is lost or counted twice. Also cuts a section into its 5-second tuning windows.
// Fails with "Invalid tonal section parameters" for a negative length or a non-positive
// rate or section length.
Result<std::vector<SampleRange>> tonalSections(std::int64_t length, double rate, double seconds = 15);

// A block is audible when it is not empty and its mean square exceeds 1e-8 (−80 dBFS).
bool isAudible(std::span<const float> samples);

// Seconds of audible signal: the audible 4096-sample blocks counted from the first sample
// (the last may be shorter), at 44100 Hz.
double activeDuration(std::span<const float> samples);

}  // namespace korvani
