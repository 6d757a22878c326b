// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "core/analysis/tonal_sections.h"

#include "core/base/rounding.h"

#include <algorithm>

namespace korvani {
namespace {

// Cuts a signal into consecutive sections for tonal analysis and measures how much of a signal is
// loud enough to hear. Cutting works on sample indices alone, while the audible time is found by
// testing fixed-size blocks of the samples themselves and adding up the lengths of those that
// pass.
constexpr double kAnalysisRate = 44100;
constexpr std::size_t kBlockSize = 4096;
constexpr double kMinShortSectionSeconds = 3;

}  // namespace

Result<std::vector<SampleRange>> tonalSections(std::int64_t length, double rate, double seconds) {
    if (length < 0 || !(rate > 0) || !(seconds > 0))
        return Result<std::vector<SampleRange>>::failure(QStringLiteral("Invalid tonal section parameters"));
    const double wanted = roundHalfUp(rate * seconds);
    // Compared as doubles first, because a very large rate × seconds would not fit the integer
    // type. The size is at least 1, without which the loop below would never advance.
    const std::int64_t size =
        wanted >= static_cast<double>(length) ? std::max<std::int64_t>(1, length)
                                              : std::max<std::int64_t>(1, static_cast<std::int64_t>(wanted));
    std::vector<SampleRange> sections;
    for (std::int64_t start = 0; start < length; start += size)
        sections.push_back({start, std::min(length, start + size)});
    // 32 s in 15 s sections gives 15, 15 and 2, which becomes 15 and 17. A lone short section
    // stays, having no neighbour to join.
    if (sections.size() > 1 && static_cast<double>(sections.back().length()) < rate * kMinShortSectionSeconds) {
        sections.pop_back();
        sections.back().end = length;
    }
    return sections;
}

bool isAudible(std::span<const float> samples) {
    if (samples.empty()) return false;
    const double count = static_cast<double>(samples.size());
    // Summed in sample order, the sum of squares never falls: each square is exact in double
    // and not negative, and rounding keeps order. Once part of it clears the bar, the whole
    // does, unless a later sample is NaN and makes the sum NaN. Music clears the bar within
    // a few samples; only near-silence is summed to the end. Every section and tuning window
    // is tested several times, so this is a few passes over the whole track saved.
    constexpr std::size_t kStep = 64;
    double sum = 0;
    for (std::size_t i = 0; i < samples.size();) {
        const std::size_t end = std::min(samples.size(), i + kStep);
        for (; i < end; ++i) sum += static_cast<double>(samples[i]) * samples[i];
        if (sum / count > 1e-8) {
            int nan = 0;  // written so that it becomes a packed compare
            for (; i < samples.size(); ++i) nan |= samples[i] != samples[i];
            return nan == 0;
        }
    }
    return sum / count > 1e-8;
}

double activeDuration(std::span<const float> samples) {
    std::size_t audible = 0;
    for (std::size_t start = 0; start < samples.size(); start += kBlockSize) {
        const auto block = samples.subspan(start, std::min(kBlockSize, samples.size() - start));
        // A block counts in full or not at all, so a brief sound can make its whole block audible.
        if (isAudible(block)) audible += block.size();
    }
    return static_cast<double>(audible) / kAnalysisRate;
}

}  // namespace korvani
