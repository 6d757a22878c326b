// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "ui/model/tempo_factors.h"

#include "fixtures.h"
#include "session_harness.h"

#include <gtest/gtest.h>

#include <set>

namespace korvani {
namespace {

// Compares the characters of the ids, not their pointers. An unknown id marks the test as failed
// but still returns the first row, since a reference must be returned and the fatal assertions
// cannot be used in a function with a return value.
const TempoFactor& factor(const char* id) {
    for (const TempoFactor& row : tempoFactors())
        if (QLatin1String(row.id) == QLatin1String(id)) return row;
    ADD_FAILURE() << "no factor " << id;
    return tempoFactors().front();
}

// Each button of the table applied the way the card applies it: the half and double cases
// are the ones the tempo card has always had; the thirds round and clamp alike.
TEST(TempoFactors, EveryButtonRoundsHalfUpAndStaysWithinTheTempoRange) {
    testing::SessionFixture f;
    f.add({fixtures::tone(QStringLiteral("factors.wav"), 1.0, 22050, 1)});
    ASSERT_TRUE(f.settle());
    // The analysis reports tempo 0 and no key, so each tempo below comes from `enterBpm`.
    f.stage->answer(testing::success(0, QString()));
    struct Case {
        const char* id;
        double bpm;
        double expected;
    };
    // Results are rounded to two decimals, then held between 20 and 400: half of 240.25 is 120.125
    // and gives 120.13, half of 30 is 15 and gives 20, twice 300 is 600 and gives 400. An empty
    // tempo of 0 stays 0 and is not raised to 20.
    const Case cases[] = {
        {"half", 240.25, 120.13}, {"half", 30, 20},         {"double", 300, 400},       {"double", 128, 256},
        {"double", 0, 0},         {"half", 0, 0},           {"three-halves", 90, 135},  {"three-halves", 85.33, 128},
        {"three-halves", 300, 400}, {"three-halves", 0, 0}, {"two-thirds", 135, 90},    {"two-thirds", 128, 85.33},
        {"two-thirds", 120.75, 80.5}, {"two-thirds", 25, 20}, {"two-thirds", 100.01, 66.67},
    };
    for (const Case& c : cases) {
        f.session->enterBpm(c.bpm);
        const TempoFactor& row = factor(c.id);
        f.session->multiplyBpm(row.numerator, row.denominator);
        EXPECT_EQ(f.at(0).bpm, c.expected) << c.id << " of " << c.bpm;
        EXPECT_EQ(f.at(0).bpmManual, true);
    }
    // ×3/2 then ×2/3 comes back to a whole tempo the analysis gave.
    f.session->enterBpm(128);
    // 128 × 2/3 is stored as 85.33; 85.33 × 3/2 is 127.995, which rounds up to 128. The rounding
    // hides the loss of the first step.
    f.session->multiplyBpm(factor("two-thirds").numerator, factor("two-thirds").denominator);
    f.session->multiplyBpm(factor("three-halves").numerator, factor("three-halves").denominator);
    EXPECT_EQ(f.at(0).bpm, 128);
}

// The first two rows are checked by position, so a new factor has to go after them.
TEST(TempoFactors, TheTableKeepsTheHalfAndDoublePairAndNamesEveryButtonOnce) {
    EXPECT_STREQ(tempoFactors()[0].id, "half");
    EXPECT_EQ(tempoFactors()[0].label, QStringLiteral("½"));
    EXPECT_EQ(tempoFactors()[0].tooltip(), QStringLiteral("Halbes Tempo"));
    EXPECT_STREQ(tempoFactors()[1].id, "double");
    EXPECT_EQ(tempoFactors()[1].label, QStringLiteral("×2"));
    EXPECT_EQ(tempoFactorGroups()[0](), QStringLiteral("Tempo halbieren oder verdoppeln"));
    std::set<std::string> ids;
    std::set<QString> labels;
    for (const TempoFactor& row : tempoFactors()) {
        // `insert` returns false in `second` when the value is already in the set, which is how a
        // repeated id or label is caught.
        EXPECT_TRUE(ids.insert(row.id).second) << row.id;
        EXPECT_TRUE(labels.insert(row.label).second) << row.id;
        EXPECT_GT(row.numerator, 0);
        EXPECT_GT(row.denominator, 0);
        // `group` has to be a valid index into `tempoFactorGroups()`.
        EXPECT_GE(row.group, 0);
        EXPECT_LT(row.group, static_cast<int>(tempoFactorGroups().size()));
    }
}

}  // namespace
}  // namespace korvani
