// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace korvani {

// A mean chroma vector, index 0 = C.
using Chroma = std::array<double, 12>;

// Two profiles per scale, index 0 = the tonic: Krumhansl–Kessler's probe-tone profiles
// first, Temperley's second.
inline constexpr std::array<std::array<double, 12>, 2> kMajorProfiles = {{
    {6.35, 2.23, 3.48, 2.33, 4.38, 4.09, 2.52, 5.19, 2.39, 3.66, 2.29, 2.88},
    {5, 2, 3.5, 2, 4.5, 4, 2, 4.5, 2, 3.5, 1.5, 4},
}};
inline constexpr std::array<std::array<double, 12>, 2> kMinorProfiles = {{
    {6.33, 2.68, 3.52, 5.38, 2.6, 3.53, 2.54, 4.75, 3.98, 2.69, 3.34, 3.17},
    {5, 2, 3.5, 4.5, 2, 4, 2, 4.5, 3.5, 2, 1.5, 4},
}};

// Pearson correlation; 0 when either input is constant.
double correlation(const std::array<double, 12>& a, const std::array<double, 12>& b);

struct KeyScore {
    QString name;
    double score = 0;
};

// The 24 keys in list order (C Major, C Minor, C# Major, ... B Minor), each scored by the
// mean correlation of the chroma with its scale's two profiles turned to its tonic.
std::vector<KeyScore> keyScores(const Chroma& chroma);

// How much tonal content a chroma shows.
struct TonalContent {
    int pitchClasses = 0;       // values of at least 20 % of the peak
    double chromaContrast = 0;  // peak over the mean
};

// No chroma (a section without frames) has no tonal content.
TonalContent tonalContent(const std::optional<Chroma>& chroma);

// Key detection is worth running only on chroma with a few clearly dominant pitch classes.
bool warrantsKeyDetection(const TonalContent& content);

}  // namespace korvani
