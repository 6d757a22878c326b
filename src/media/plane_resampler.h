// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "core/base/result.h"

#include <cstdint>
#include <memory>
#include <vector>

struct SwrContext;

namespace korvani {

struct FfmpegLibrary;

// Converts planar float audio from one sample rate to another with libswresample,
// keeping the channel count. Fed in pieces; `flush` returns what the filter still holds.
class PlaneResampler {
public:
    static Result<std::unique_ptr<PlaneResampler>> create(int channels, int inRate, int outRate);
    ~PlaneResampler();
    PlaneResampler(const PlaneResampler&) = delete;
    PlaneResampler& operator=(const PlaneResampler&) = delete;

    // Appends the converted frames of `planes` (each `frames` long) to `out`.
    Status process(const float* const* planes, int frames, std::vector<std::vector<float>>& out);
    Status flush(std::vector<std::vector<float>>& out);

private:
    PlaneResampler(const FfmpegLibrary& ff, int channels);
    Status run(const std::uint8_t** in, int frames, std::vector<std::vector<float>>& out);

    const FfmpegLibrary& ff_;
    int channels_;
    SwrContext* swr_ = nullptr;
};

}  // namespace korvani
