// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later
#include "dsp/spectral/fft.h"

#include "dsp/spectral/vector_math.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <stdexcept>

namespace korvani::dsp {
namespace {

// Both are never destroyed: a job abandoned at the program's end may still plan while
// static data is torn down.
std::mutex& plannerMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}

// One plan per size for the life of the program; FFTW plans are small and the program
// uses a handful of sizes.
fftwf_plan planFor(int size, float* in, fftwf_complex* out) {
    static auto& plans = *new std::map<int, fftwf_plan>;
    std::lock_guard lock(plannerMutex());
    auto found = plans.find(size);
    if (found != plans.end()) return found->second;
    // ESTIMATE keeps planning cheap and deterministic (no timing-dependent plan choice).
    fftwf_plan plan = fftwf_plan_dft_r2c_1d(size, in, out, FFTW_ESTIMATE | FFTW_DESTROY_INPUT);
    plans.emplace(size, plan);
    return plan;
}

}  // namespace

struct RealFft::Buffers {
    float* in = nullptr;
    fftwf_complex* out = nullptr;
};

RealFft::RealFft(int size) : size_(size), buffers_(std::make_unique<Buffers>()) {
    if (size < 2) throw std::invalid_argument("FFT size must be at least 2");
    {
        std::lock_guard lock(plannerMutex());
        buffers_->in = fftwf_alloc_real(static_cast<size_t>(size));
        buffers_->out = fftwf_alloc_complex(static_cast<size_t>(size / 2 + 1));
    }
    plan_ = planFor(size, buffers_->in, buffers_->out);
}

RealFft::~RealFft() {
    std::lock_guard lock(plannerMutex());
    fftwf_free(buffers_->in);
    fftwf_free(buffers_->out);
}

std::span<float> RealFft::input() {
    return {buffers_->in, static_cast<std::size_t>(size_)};
}

void RealFft::transform() {
    // New-array execution is thread-safe; our buffers share the plan's alignment because
    // both come from fftwf_alloc.
    fftwf_execute_dft_r2c(static_cast<fftwf_plan>(plan_), buffers_->in, buffers_->out);
}

std::span<const std::complex<float>> RealFft::spectrum() const {
    // fftwf_complex is float[2], laid out as std::complex<float>.
    return {reinterpret_cast<const std::complex<float>*>(buffers_->out), static_cast<std::size_t>(bins())};
}

KORVANI_VECTOR_CLONES void RealFft::magnitudesOf(std::size_t from, std::span<float> out) const {
    const float* bin = buffers_->out[from];
    const std::size_t count = out.size();
    // Built without errno (see CMakeLists.txt), so this loop becomes packed square roots:
    // IEEE square roots are exact to the rounding, so the values equal the scalar ones.
    for (std::size_t k = 0; k < count; ++k) {
        const float re = bin[2 * k];
        const float im = bin[2 * k + 1];
        out[k] = std::sqrt(re * re + im * im);
    }
}

void RealFft::forward(std::span<const float> input, std::span<std::complex<float>> output) {
    std::copy_n(input.begin(), size_, buffers_->in);
    transform();
    const auto bins = spectrum();
    std::copy(bins.begin(), bins.end(), output.begin());
}

void RealFft::magnitudes(std::span<const float> input, std::span<float> magnitudes) {
    std::copy_n(input.begin(), size_, buffers_->in);
    transform();
    magnitudesOf(0, magnitudes.first(static_cast<std::size_t>(bins())));
}

}  // namespace korvani::dsp
