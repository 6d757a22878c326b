#include "media/analysis_resampler.h"

#include <soxr.h>

#include <cmath>

namespace korvani {

std::int64_t analysisLength(std::int64_t length, int rate) {
    if (length <= 0 || rate <= 0) return 0;
    return static_cast<std::int64_t>(std::ceil(static_cast<double>(length) / rate * kAnalysisRate));
}

Result<std::vector<float>> resampleForAnalysis(std::vector<float> mono, int rate) {
    if (rate <= 0) return Error{QStringLiteral("Invalid sample rate")};
    const std::int64_t outLength = analysisLength(static_cast<std::int64_t>(mono.size()), rate);
    if (rate == kAnalysisRate) {
        mono.resize(static_cast<size_t>(outLength));
        return mono;
    }
    std::vector<float> out(static_cast<size_t>(outLength), 0.0f);
    if (mono.empty()) return out;

    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    size_t produced = 0;
    // soxr_oneshot gives round(length x ratio) samples; the rest of `out` stays zero.
    const soxr_error_t error = soxr_oneshot(rate, kAnalysisRate, 1, mono.data(), mono.size(), nullptr, out.data(),
                                            out.size(), &produced, &io, &quality, nullptr);
    if (error) return Error{QString::fromLocal8Bit(error)};
    return out;
}

}  // namespace korvani
