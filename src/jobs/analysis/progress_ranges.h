// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <cstddef>

namespace korvani {

// Where each part of a track's analysis moves the track's progress bar, in one place: the
// stages report within the job's 0..100, the track shows the job's share of its bar and
// then the key cross-check's, and the command-line timings read the bar back.
struct ProgressRange {
    double from = 0;
    double to = 0;

    // The value announced before section `index` of `count` starts.
    constexpr double at(std::size_t index, std::size_t count) const {
        return from + (to - from) * static_cast<double>(index) / static_cast<double>(count);
    }
};

inline constexpr ProgressRange kTempoStageProgress{5, 30};
inline constexpr ProgressRange kTonalityStageProgress{35, 95};

// The track's bar: the analysis job fills 0..82 % (its own 0..100 scaled), the key
// cross-check 82..95 % by the fraction of audio it has been handed.
inline constexpr double kAnalysisShareOfTrack = 0.82;
inline constexpr ProgressRange kKeyCheckTrackProgress{82, 95};

}  // namespace korvani
