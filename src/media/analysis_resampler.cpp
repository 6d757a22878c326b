// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "media/analysis_resampler.h"

#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace korvani {
namespace {

// soxr takes its input in pieces of this size: handed the whole signal at once, it copies
// all of it into its own buffer first, which for 20 minutes at 96 kHz is hundreds of MiB.
constexpr std::size_t kInputBlock = 1 << 16;

struct SoxrDeleter {
    void operator()(soxr_t resampler) const { soxr_delete(resampler); }
};

}  // namespace

std::int64_t analysisLength(std::int64_t length, int rate) {
    if (length <= 0 || rate <= 0) return 0;
    return static_cast<std::int64_t>(std::ceil(static_cast<double>(length) / rate * kAnalysisRate));
}

Result<std::vector<float>> resampleForAnalysis(std::span<const float> mono, int rate) {
    if (rate <= 0) return Error{QStringLiteral("Invalid sample rate")};
    const std::int64_t outLength = analysisLength(static_cast<std::int64_t>(mono.size()), rate);
    std::vector<float> out(static_cast<size_t>(outLength), 0.0f);
    if (rate == kAnalysisRate) {
        std::copy_n(mono.begin(), out.size(), out.begin());
        return out;
    }
    if (mono.empty()) return out;

    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    soxr_error_t error = nullptr;
    std::unique_ptr<soxr, SoxrDeleter> resampler(
        soxr_create(rate, kAnalysisRate, 1, &error, &io, &quality, nullptr));
    if (error) return Error{QString::fromLocal8Bit(error)};

    // soxr yields round(length x ratio) samples in all; the rest of `out` stays zero.
    size_t written = 0;
    size_t offset = 0;
    while (true) {
        const bool last = offset >= mono.size();
        const size_t take = last ? 0 : std::min(kInputBlock, mono.size() - offset);
        size_t consumed = 0;
        size_t produced = 0;
        error = soxr_process(resampler.get(), last ? nullptr : mono.data() + offset, take, &consumed,
                             out.data() + written, out.size() - written, &produced);
        if (error) return Error{QString::fromLocal8Bit(error)};
        offset += consumed;
        written += produced;
        if ((last && produced == 0) || written == out.size()) break;
    }
    return out;
}

Result<std::vector<float>> resampleForAnalysis(std::vector<float> mono, int rate) {
    if (rate == kAnalysisRate) {
        mono.resize(static_cast<size_t>(analysisLength(static_cast<std::int64_t>(mono.size()), rate)));
        return mono;
    }
    return resampleForAnalysis(std::span<const float>(mono), rate);
}

}  // namespace korvani
