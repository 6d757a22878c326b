// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "core/analysis/tempo_sections.h"

#include "core/base/rounding.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace korvani {

// Provides the shared tempo helpers: cutting a signal into analysis windows, moving a tempo into
// the octave of another, and a median. The window count follows from the duration, and the window
// size from the smaller of the wanted length and an equal share, so windows do not overlap by more
// than rounding of their starts.
Result<std::vector<SampleRange>> tempoSections(std::int64_t length, double rate, int maxSections,
                                               double maxSeconds) {
    if (length < 0 || !(rate > 0) || maxSections < 1 || !(maxSeconds > 0))
        return Result<std::vector<SampleRange>>::failure(QStringLiteral("Invalid tempo section parameters"));
    std::vector<SampleRange> sections;
    if (length == 0) return sections;

    const double duration = static_cast<double>(length) / rate;
    const double byDuration = std::max(1.0, std::floor(duration / 20.0));
    // The minimum is taken before the cast, so a huge duration cannot overflow int. At 70 s,
    // floor(3.5) allows 3 windows.
    const int count = static_cast<int>(std::min<double>(maxSections, byDuration));
    if (count == 1) {
        sections.push_back({0, length});
        return sections;
    }
    // Compared in double: rate × maxSeconds may be far beyond any sample count.
    const double wanted = roundHalfUp(rate * maxSeconds);
    const std::int64_t share = length / count;
    const std::int64_t size =
        std::max<std::int64_t>(1, wanted < static_cast<double>(share) ? static_cast<std::int64_t>(wanted) : share);
    const std::int64_t span = length - size;
    // The single-window case has already returned, so count - 1 is at least 1. For 300 s with four
    // 30 s windows the span is 270 s, and the starts fall at 0, 90, 180 and 270 s.
    for (int i = 0; i < count; ++i) {
        const auto start = static_cast<std::int64_t>(
            roundHalfUp(static_cast<double>(span) * i / static_cast<double>(count - 1)));
        sections.push_back({start, std::min(length, start + size)});
    }
    return sections;
}

// Doubling stops below 1.34 × target, under the 1.5 limit, so the halving loop does not undo it.
// With target 128, 64 becomes 128.
double alignTempo(double candidate, double target) {
    if (!std::isfinite(candidate) || !std::isfinite(target) || candidate <= 0 || target <= 0)
        return candidate;
    double value = candidate;
    // The bound on doubling keeps a target near the largest double from overflowing to
    // infinity, which the halving loop would never leave.
    while (value / target < 0.67 && value < std::numeric_limits<double>::max() / 2) value *= 2;
    while (value / target > 1.5) value /= 2;
    return value;
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return (values[n / 2] + values[(n - 1) / 2]) / 2;
}

}  // namespace korvani
