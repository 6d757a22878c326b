// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include <complex>
#include <cstddef>
#include <memory>
#include <span>

namespace korvani::dsp {

// Forward real-to-complex FFT of a fixed size on FFTW (single precision), unnormalised:
// output bin k is sum_n x[n] e^{-2 pi i k n / N}, bins 0..N/2.
//
// Plans are created once per size and shared by every instance; FFTW's planner is not
// thread-safe, so planning is serialised while execution runs freely on each instance's own
// aligned buffers. Several jobs can therefore transform at the same time.
class RealFft {
public:
    explicit RealFft(int size);
    ~RealFft();
    RealFft(const RealFft&) = delete;
    RealFft& operator=(const RealFft&) = delete;

    int size() const { return size_; }
    int bins() const { return size_ / 2 + 1; }

    // `input` must hold size() samples; `output` must hold bins() values.
    void forward(std::span<const float> input, std::span<std::complex<float>> output);

    // The same transform writing |X[k]| into `magnitudes` (bins() values).
    void magnitudes(std::span<const float> input, std::span<float> magnitudes);

    // The transform without copies: write size() samples into input(), call transform(), read
    // spectrum() or magnitudesOf(). transform() overwrites the input.
    std::span<float> input();
    void transform();
    std::span<const std::complex<float>> spectrum() const;
    // |X[k]| for k in [from, from + out.size()) of the last transform().
    void magnitudesOf(std::size_t from, std::span<float> out) const;

private:
    struct Buffers;
    int size_;
    void* plan_;  // fftwf_plan, owned by the shared cache
    std::unique_ptr<Buffers> buffers_;
};

}  // namespace korvani::dsp
