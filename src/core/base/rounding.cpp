// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "core/base/rounding.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace korvani {

double roundHalfUp(double value) { return std::floor(value + 0.5); }

std::int64_t roundHalfUpToInt(double value) {
    return static_cast<std::int64_t>(roundHalfUp(value));
}

std::int64_t roundToHundredths(double value) {
    if (!std::isfinite(value)) return 0;
    const double magnitude = std::fabs(value);
    if (magnitude >= 1e13) return static_cast<std::int64_t>(roundHalfUp(value * 100.0));

    // glibc prints the exact decimal expansion of a double, so the tie test below looks at
    // the binary value itself, not at a product that has already been rounded.
    char text[400];
    std::snprintf(text, sizeof text, "%.120f", magnitude);
    const char* point = std::strchr(text, '.');
    std::int64_t whole = 0;
    for (const char* c = text; c < point; ++c) whole = whole * 10 + (*c - '0');
    const int tenths = point[1] - '0';
    const int hundredths = point[2] - '0';
    std::int64_t scaled = whole * 100 + tenths * 10 + hundredths;

    const char* rest = point + 3;
    int comparedToHalf = 0;  // sign of (rest - 0.5)
    if (*rest > '5') {
        comparedToHalf = 1;
    } else if (*rest < '5') {
        comparedToHalf = -1;
    } else {
        for (const char* c = rest + 1; *c; ++c)
            if (*c != '0') { comparedToHalf = 1; break; }
    }
    const bool negative = value < 0;
    // Halves go towards positive infinity: up in magnitude for positive values only.
    if (comparedToHalf > 0 || (comparedToHalf == 0 && !negative)) ++scaled;
    return negative ? -scaled : scaled;
}

QString formatTwoDecimals(double value) {
    const std::int64_t scaled = roundToHundredths(value);
    const std::int64_t magnitude = scaled < 0 ? -scaled : scaled;
    QString text = QString::number(magnitude / 100);
    const int cents = static_cast<int>(magnitude % 100);
    if (cents != 0) {
        text += QLatin1Char('.');
        text += QLatin1Char(static_cast<char>('0' + cents / 10));
        if (cents % 10 != 0) text += QLatin1Char(static_cast<char>('0' + cents % 10));
    }
    return scaled < 0 ? QLatin1Char('-') + text : text;
}

QString formatFixedTwoDecimals(double value) {
    const std::int64_t scaled = roundToHundredths(value);
    const std::int64_t magnitude = scaled < 0 ? -scaled : scaled;
    const int cents = static_cast<int>(magnitude % 100);
    QString text = QString::number(magnitude / 100) + QLatin1Char('.') +
                   QLatin1Char(static_cast<char>('0' + cents / 10)) +
                   QLatin1Char(static_cast<char>('0' + cents % 10));
    return scaled < 0 ? QLatin1Char('-') + text : text;
}

}  // namespace korvani
