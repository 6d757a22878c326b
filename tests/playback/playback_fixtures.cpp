// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "playback_fixtures.h"

#include <cmath>
#include <memory>
#include <numbers>

namespace korvani::testing {

// Generates signals whose samples can be computed by hand and measures rendered output against
// them. The builders return freshly allocated audio, the first channel of which carries the
// signal. The two measuring functions scan a rendered channel: one finds where sound starts after
// silence, the other counts sign changes so that a tone's pitch can be told.
SharedAudio rampAudio(int rate, std::int64_t frames, int channels) {
    auto audio = std::make_shared<DecodedAudio>();
    audio->sampleRate = rate;
    audio->channels.assign(static_cast<std::size_t>(channels), std::vector<float>(static_cast<std::size_t>(frames)));
    for (std::int64_t i = 0; i < frames; ++i) {
        // Dividing by a power of two is exact in float, so the values stay distinct up to 2^24
        // frames. Frame 1048575 reaches 1.0 and later ones exceed it.
        const float value = static_cast<float>(i + 1) / (1 << 20);
        audio->channels[0][static_cast<std::size_t>(i)] = value;
        if (channels > 1) audio->channels[1][static_cast<std::size_t>(i)] = -value;
    }
    return audio;
}

SharedAudio constantAudio(int rate, std::int64_t frames, float value) {
    auto audio = std::make_shared<DecodedAudio>();
    audio->sampleRate = rate;
    audio->channels.assign(1, std::vector<float>(static_cast<std::size_t>(frames), value));
    return audio;
}

SharedAudio sineAudio(int rate, std::int64_t frames, double frequency) {
    auto audio = std::make_shared<DecodedAudio>();
    audio->sampleRate = rate;
    audio->channels.assign(1, std::vector<float>(static_cast<std::size_t>(frames)));
    for (std::int64_t i = 0; i < frames; ++i)
        audio->channels[0][static_cast<std::size_t>(i)] =
            static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * frequency * static_cast<double>(i) / rate));
    return audio;
}

std::vector<std::int64_t> onsets(std::span<const float> signal, int gap) {
    std::vector<std::int64_t> found;
    // Starting at `gap` lets a sound on frame 0 count as an onset.
    std::int64_t silent = gap;
    for (std::size_t i = 0; i < signal.size(); ++i) {
        if (signal[i] == 0.0f) {
            ++silent;
            continue;
        }
        // Zero runs shorter than `gap` inside a click do not split it.
        if (silent >= gap) found.push_back(static_cast<std::int64_t>(i));
        silent = 0;
    }
    return found;
}

int signChanges(std::span<const float> signal, std::int64_t from, std::int64_t count) {
    int changes = 0;
    // Compares neighbours, so `count` samples give count - 1 pairs. Zero counts as not positive:
    // 0.5, 0, -0.5 is one change.
    for (std::int64_t i = from + 1; i < from + count && i < static_cast<std::int64_t>(signal.size()); ++i)
        if ((signal[static_cast<std::size_t>(i)] > 0) != (signal[static_cast<std::size_t>(i - 1)] > 0)) ++changes;
    return changes;
}

}  // namespace korvani::testing
