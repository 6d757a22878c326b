// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <QString>

#include <cstdint>

namespace korvani {

// Rounds to the nearest whole number with halves towards positive infinity, also for
// negative values (-2.5 -> -2, 2.5 -> 3). Every rounding to a whole number in the
// program goes through here.
double roundHalfUp(double value);
std::int64_t roundHalfUpToInt(double value);

// The nearest value with at most two decimals to the exact binary value of `value`; an
// exact decimal tie goes up (120.125 -> 120.13, while 99.995, stored just above 99.995,
// gives 100). Returned as hundredths so the caller keeps the exact decimal.
std::int64_t roundToHundredths(double value);

// Shortest decimal text with at most two decimals: 120, 120.5, 128.46 (no trailing zeros,
// no trailing point). Used by export names, metadata and displays.
QString formatTwoDecimals(double value);

// Exactly two decimals (12.34, 0.50), rounded as roundToHundredths.
QString formatFixedTwoDecimals(double value);

}  // namespace korvani
