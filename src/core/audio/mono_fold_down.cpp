// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "core/audio/mono_fold_down.h"

#include "core/base/large_pages.h"

#include <algorithm>

namespace korvani {

// Compares the energy of the two channels with that of their average, then returns a copy of one
// channel or the average. Channels after the second are ignored, and the result is as long as the
// shorter of the two.
std::vector<float> foldDownToMono(std::span<const ChannelView> channels) {
    if (channels.empty()) return {};
    const ChannelView left = channels[0];
    // A mono track stands in for both sides, so the measuring loop needs no case of its own.
    const ChannelView right = channels.size() > 1 ? channels[1] : channels[0];
    const std::size_t length = std::min(left.size(), right.size());

    double energyLeft = 0, energyRight = 0, energyMid = 0;
    for (std::size_t i = 0; i < length; i += 64) {
        const double l = left[i];
        const double r = right[i];
        energyLeft += l * l;
        energyRight += r * r;
        // The square of (l + r) / 2. For r = -0.6 l this is 4% of the left energy and counts as
        // cancelling; for r = -0.5 l it is 6.25% and does not.
        energyMid += (l + r) * (l + r) / 4;
    }
    // Digital silence gives 0 < 0, false: it is averaged like any other stereo track.
    const bool cancels = energyMid < 0.05 * std::max(energyLeft, energyRight);

    if (channels.size() == 1) return std::vector<float>(left.begin(), left.begin() + static_cast<std::ptrdiff_t>(length));
    if (cancels) {
        // Equal energies, as with an exact inversion, take the left channel.
        const ChannelView louder = energyRight > energyLeft ? right : left;
        return std::vector<float>(louder.begin(), louder.begin() + static_cast<std::ptrdiff_t>(length));
    }
    std::vector<float> mono;
    // reserve() allocates without writing, and resize() then zero-fills within that capacity, so
    // the block that was advised is the one used.
    mono.reserve(length);
    preferLargePages(mono.data(), length * sizeof(float));  // advised before the first touch
    mono.resize(length);
    for (std::size_t i = 0; i < length; ++i) mono[i] = (left[i] + right[i]) * 0.5f;
    return mono;
}

}  // namespace korvani
