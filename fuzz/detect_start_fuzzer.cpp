// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

// Sample 0 detection over any decoded audio: one or two channels, any rate, any threshold.
#include "fuzz_support.h"

#include "core/audio/detect_start.h"

using namespace korvani;

// Turns the input into a detector call: the first byte picks the settings and the rest becomes
// samples. For example, mode 0x2D gives two channels, -60 dB (22 % 3 is 1), 22050 Hz and gain
// 1e-4.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Reader in({data, size});
    const std::uint8_t mode = in.byte();
    const int channels = 1 + (mode & 1);
    constexpr double kThresholds[] = {-72, -60, -48};
    const double db = kThresholds[(mode >> 1) % 3];
    constexpr int kRates[] = {8000, 22050, 44100, 96000};
    const int rate = kRates[(mode >> 3) & 3];
    // Samples lie between -1 and 1 before scaling, so even 3.4e38 keeps them finite, while their
    // squares no longer fit a float.
    constexpr float kGains[] = {1.0f, 1e-4f, 1e19f, 3.4e38f};
    std::vector<float> all = in.samples(kGains[(mode >> 5) & 3], 1 << 20);
    // An incomplete last frame is dropped: five samples in stereo make two frames.
    const std::size_t frames = all.size() / static_cast<std::size_t>(channels);
    std::vector<std::vector<float>> planes(static_cast<std::size_t>(channels), std::vector<float>(frames));
    for (std::size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) planes[static_cast<std::size_t>(c)][i] = all[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)];
    std::vector<ChannelView> views(planes.begin(), planes.end());
    const StartDetection found = detectStart(views, rate, db);
    // With no frames there is no upper bound to hold, only a position that is not negative.
    fuzz::require(found.sample >= 0 && (frames == 0 || found.sample < static_cast<std::int64_t>(frames)), "Sample 0 lies inside the audio");
    return 0;
}
