// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "core/base/rounding.h"
#include "core/base/result.h"

#include <gtest/gtest.h>

namespace korvani {
namespace {

// Pins down the rounding rule, where halves go up even for negative numbers, the two-decimal texts
// built on it, and the Result type that holds either a value or a message.
TEST(Rounding, HalvesGoTowardsPositiveInfinity) {
    struct Case { double in; double out; };
    for (const Case c : {Case{2.5, 3}, {-2.5, -2}, {-0.5, 0}, {0.49999, 0}, {-1.5, -1}, {7.0, 7}}) {
        EXPECT_EQ(roundHalfUp(c.in), c.out) << c.in;
    }
}

// Trailing zeros are dropped. The sign matters at exact halves: 120.125 becomes 120.13, but
// -120.125 becomes -120.12, the neighbour nearer to positive infinity.
TEST(Rounding, TwoDecimalsFollowTheExactBinaryValue) {
    struct Case { double in; const char* text; };
    const Case cases[] = {
        {120, "120"},        {120.5, "120.5"},   {128.456, "128.46"}, {128.25, "128.25"},
        {120.125, "120.13"}, {99.995, "100"},    {127.125, "127.13"}, {0.0, "0"},
        {60.05, "60.05"},    {-1.005, "-1"},     {1.005, "1"},  // 1.005 is stored below 1.005
        {-120.125, "-120.12"},
    };
    for (const Case& c : cases) EXPECT_EQ(formatTwoDecimals(c.in), QString::fromUtf8(c.text)) << c.in;
}

TEST(Rounding, FixedTwoDecimalsKeepsZeros) {
    EXPECT_EQ(formatFixedTwoDecimals(12.34), "12.34");
    EXPECT_EQ(formatFixedTwoDecimals(0), "0.00");
    EXPECT_EQ(formatFixedTwoDecimals(1.5), "1.50");
}

// A plain value converts to a successful Result, while an error needs the named failure call. ok()
// is asserted before the value or the message is read.
TEST(ResultType, CarriesValueOrMessage) {
    Result<int> good = 5;
    Result<int> bad = Result<int>::failure(QStringLiteral("Ungültiger Schnittpunkt."));
    ASSERT_TRUE(good.ok());
    EXPECT_EQ(*good, 5);
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.message(), QStringLiteral("Ungültiger Schnittpunkt."));
}

}  // namespace
}  // namespace korvani
