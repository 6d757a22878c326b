// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "core/audio/mono_fold_down.h"

#include <gtest/gtest.h>

#include <cmath>

namespace korvani {
namespace {

std::vector<float> fold(const std::vector<std::vector<float>>& channels) {
    const std::vector<ChannelView> views(channels.begin(), channels.end());
    return foldDownToMono(views);
}

TEST(MonoFoldDown, AveragesStereoButTakesOneChannelWhenTheyCancel) {
    std::vector<float> left(1000), inverted(1000), louderRight(1000);
    for (size_t i = 0; i < left.size(); ++i) {
        left[i] = static_cast<float>(0.5 * std::sin(0.05 * static_cast<double>(i)));
        inverted[i] = -left[i];
        louderRight[i] = -1.5f * left[i];
    }
    EXPECT_EQ(fold({left, inverted}), left);        // equal energy: the left on a tie
    EXPECT_EQ(fold({left, louderRight}), louderRight);  // the louder channel

    const std::vector<float> right(1000, 0.25f);
    const auto mixed = fold({left, right});
    EXPECT_FLOAT_EQ(mixed[10], (left[10] + 0.25f) * 0.5f);

    const std::vector<float> silence(1000, 0.0f);
    EXPECT_EQ(fold({silence, silence}), silence);  // 0 < 0 does not fire the phase test
    EXPECT_EQ(fold({left}), left);                 // mono as it is
    EXPECT_TRUE(fold({}).empty());
}

}  // namespace
}  // namespace korvani
