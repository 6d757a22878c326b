// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "signals.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <numbers>

namespace korvani::bench {
namespace {

// Synthesizes repeatable test signals and loads raw float32 files into vectors. chords and
// chordsOnBeat share one synthesizer and differ only in thump level, while drums adds decaying
// hits to a noise bed. Each call starts its own Lcg from the same state, so equal lengths give
// equal samples. signalFromEnvironment chooses between a file and a generator.
constexpr double kRate = 44100;
constexpr double kBeatSeconds = 60.0 / 124;

// The noise of every generated signal: uniform in [0, 1), the same sequence on every run
// and in the JavaScript copies of older scripts.
struct Lcg {
    std::uint32_t state = 1;
    double next() {
        // The unsigned product wraps modulo 2^32, which is the generator's modulus, so the type
        // must stay 32 bits wide. The first value is 1015568748 / 2^32, about 0.236.
        state = state * 1664525u + 1013904223u;
        return state / 4294967296.0;
    }
};

std::vector<float> chordsWithBeat(std::size_t length, double thump) {
    const int roots[] = {0, 5, 7, 9, 2, 7, 0, 4};
    std::vector<float> x(length);
    Lcg noise;
    for (std::size_t i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / kRate;
        // Eight roots of two seconds each repeat every 16 seconds; t = 5 gives index 2 and root 7.
        const int root = roots[static_cast<std::size_t>(t / 2) % 8];
        double v = 0;
        for (int d : {0, 4, 7})
            v += 0.1 * std::sin(2 * std::numbers::pi * 130.81 * std::pow(2.0, (root + d) / 12.0) * t);
        // Time within the beat restarts both the sine and its decay. By the end of a beat, about
        // 0.484 s, the decay is near 6e-6, so the restart makes no audible jump.
        const double inBeat = std::fmod(t, kBeatSeconds);
        v += thump * std::sin(2 * std::numbers::pi * 55 * inBeat) * std::exp(-25 * inBeat);
        x[i] = static_cast<float>(v + 0.01 * (noise.next() - 0.5));
    }
    return x;
}

}  // namespace

std::optional<std::vector<float>> readF32(const std::filesystem::path& path) {
    std::error_code error;
    const auto bytes = std::filesystem::file_size(path, error);
    if (error) return std::nullopt;
    // The division drops a trailing partial sample: 10 bytes ask for 2 floats. An empty file
    // yields an empty vector, not a failure.
    return readF32(path, static_cast<std::size_t>(bytes) / sizeof(float));
}

std::optional<std::vector<float>> readF32(const std::filesystem::path& path, std::size_t count) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<float> samples(count);
    in.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(count * sizeof(float)));
    if (static_cast<std::size_t>(in.gcount()) != count * sizeof(float)) return std::nullopt;
    return samples;
}

std::optional<std::span<const float>> samplesBetween(std::span<const float> signal, std::int64_t start, std::int64_t end) {
    // The sign and order checks come first, so end is known to be non-negative when it is cast.
    // Equal bounds give an empty span.
    if (start < 0 || end < start || static_cast<std::uint64_t>(end) > signal.size()) return std::nullopt;
    return signal.subspan(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}

std::vector<float> chords(std::size_t length) { return chordsWithBeat(length, 0); }

std::vector<float> chordsOnBeat(std::size_t length) { return chordsWithBeat(length, 0.4); }

std::vector<float> drums(std::size_t length) {
    std::vector<float> x(length);
    Lcg noise;
    // The bed draws one value per sample before the hits draw from the same sequence, so the noise
    // in the hits depends on length and a short signal is not a prefix of a longer one.
    for (float& s : x) s = static_cast<float>(0.01 * (noise.next() - 0.5));
    const double seconds = static_cast<double>(length) / kRate;
    for (int b = 0; b * kBeatSeconds < seconds; ++b) {
        for (int half = 0; half < 2; ++half) {
            const auto start = static_cast<std::size_t>((b + 0.5 * half) * kBeatSeconds * kRate);
            const double tone = half ? 3000 : (b % 2 ? 220 : 60);
            const double gain = half ? 0.15 : 0.8;
            // A hit lasts 60 ms, by which point the envelope has fallen to about exp(-5), or
            // 0.007. The second condition cuts off hits that run past the end of the signal.
            for (std::size_t k = 0; k < 2646 && start + k < length; ++k) {
                const double env = std::exp(-static_cast<double>(k) / 529.2);
                x[start + k] += static_cast<float>(
                    gain * env * (0.5 * (2 * noise.next() - 1) + 0.7 * std::sin(2 * std::numbers::pi * tone * static_cast<double>(k) / kRate)));
            }
        }
    }
    return x;
}

Generator generatorNamed(std::string_view name) {
    if (name == "chords") return chords;
    if (name == "drums") return drums;
    if (name == "chords-on-beat") return chordsOnBeat;
    return nullptr;
}

std::optional<std::vector<float>> signalFromEnvironment(const char* variable, std::size_t length, Generator generate) {
    const char* path = std::getenv(variable);
    // An empty value counts as unset. A named file that fails to load does not fall back to the
    // generator.
    if (path == nullptr || *path == '\0') return generate(length);
    return readF32(path, length);
}

}  // namespace korvani::bench
