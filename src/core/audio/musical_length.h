// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace korvani {

// The exported part of a track (Sample 0 to the end) measured at its tempo.
struct MusicalLength {
    std::int64_t samples = 0;  // total - start
    double seconds = 0;
    double beats = 0;
    double bars = 0;
    std::optional<int> nearestBars;  // 1, 2, 4, 8, 16 or 32 when within 0.25 bar of it
    // Against the nearest standard length, also when that is too far for nearestBars.
    double deviationSamples = 0;
    double deviationMs = 0;
    bool perfect = false;  // within 2 ms (at least one frame) of exactly nearestBars bars

    friend bool operator==(const MusicalLength&, const MusicalLength&) = default;
};

// One bar-aligned preview slice; bars count from 1 at Sample 0, samples are absolute.
struct LoopPreviewSegment {
    int index = 0;
    int firstBar = 1;
    int lastBar = 1;
    int bars = 1;                  // 1, 2 or 4, the same for every slice of a track
    std::int64_t startSample = 0;
    std::int64_t endSample = 0;    // exclusive, never past the track's end

    friend bool operator==(const LoopPreviewSegment&, const LoopPreviewSegment&) = default;
};

// None for a non-whole or out-of-range total or start, or a rate, tempo or meter that is
// not above 0 (NaN included). Arguments are doubles so such values can be passed as is.
std::optional<MusicalLength> musicalLength(double totalSamples, double start, double rate,
                                           double bpm, double beatsPerBar = 4);

// Slices of 4 bars (2 or 1 for shorter tracks), at most 64; empty when there is no
// musical length or not one complete bar.
std::vector<LoopPreviewSegment> loopPreviewSegments(double totalSamples, double start,
                                                    double rate, double bpm,
                                                    double beatsPerBar = 4);

}  // namespace korvani
