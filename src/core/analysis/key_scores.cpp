// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "core/analysis/key_scores.h"

#include "core/analysis/key_names.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace korvani {
namespace {

// Rates how well a chroma fits each of the 24 keys and judges whether it is tonal enough for key
// detection. keyScores turns the profiles of both scales to every tonic and averages their
// correlations with the chroma. Separately, tonalContent condenses a chroma into two figures,
// which warrantsKeyDetection holds against fixed thresholds.
double mean(const std::array<double, 12>& values) {
    return std::accumulate(values.begin(), values.end(), 0.0) / 12.0;
}

std::array<double, 12> turnedTo(const std::array<double, 12>& profile, int tonic) {
    std::array<double, 12> turned{};
    // C++ % keeps the sign, so 12 is added before the second one: for tonic 9 (A), p = 0 gives -9,
    // then 3, the minor third C.
    for (int p = 0; p < 12; ++p) turned[p] = profile[((p - tonic) % 12 + 12) % 12];
    return turned;
}

}  // namespace

double correlation(const std::array<double, 12>& a, const std::array<double, 12>& b) {
    const double meanA = mean(a);
    const double meanB = mean(b);
    double cross = 0;
    double squaresA = 0;
    double squaresB = 0;
    for (int i = 0; i < 12; ++i) {
        cross += (a[i] - meanA) * (b[i] - meanB);
        squaresA += (a[i] - meanA) * (a[i] - meanA);
        squaresB += (b[i] - meanB) * (b[i] - meanB);
    }
    // A constant input has no variance, and dividing by it would give NaN.
    if (squaresA == 0 || squaresB == 0) return 0;
    return cross / std::sqrt(squaresA * squaresB);
}

std::vector<KeyScore> keyScores(const Chroma& chroma) {
    std::vector<KeyScore> scores;
    const QStringList names = allKeyNames();
    for (int tonic = 0; tonic < 12; ++tonic) {
        for (const auto* profiles : {&kMajorProfiles, &kMinorProfiles}) {
            const double score =
                (correlation(chroma, turnedTo((*profiles)[0], tonic)) + correlation(chroma, turnedTo((*profiles)[1], tonic))) / 2;
            // The size before the push is the index of the key being scored, so the loop order
            // must match allKeyNames().
            scores.push_back({names[static_cast<qsizetype>(scores.size())], score});
        }
    }
    return scores;
}

TonalContent tonalContent(const std::optional<Chroma>& chroma) {
    TonalContent content;
    if (!chroma) return content;
    // A chroma that overflowed (samples near the largest float) measures nothing.
    if (!std::all_of(chroma->begin(), chroma->end(), [](double v) { return std::isfinite(v); })) return content;
    const double peak = *std::max_element(chroma->begin(), chroma->end());
    // With a peak of 0, all-zero chroma would count 12 pitch classes and divide 0 by 0.
    if (!(peak > 0)) return content;
    for (double v : *chroma)
        if (v >= 0.2 * peak) ++content.pitchClasses;
    content.chromaContrast = peak / mean(*chroma);
    return content;
}

bool warrantsKeyDetection(const TonalContent& content) {
    // Both tests are needed: a flat chroma has 12 pitch classes but a contrast of 1, a lone pitch
    // class a contrast of 12.
    return content.pitchClasses >= 3 && content.chromaContrast >= 1.3;
}

}  // namespace korvani
