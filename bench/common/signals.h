// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace korvani::bench {

// A signal as every bench program and the essentia.js sides read it: raw float32 samples in
// native byte order (mono 44100 Hz for the corpus). Nothing when the file cannot be read.
std::optional<std::vector<float>> readF32(const std::filesystem::path& path);

// The first `count` samples of a raw float32 file; nothing when it cannot be read or is
// shorter.
std::optional<std::vector<float>> readF32(const std::filesystem::path& path, std::size_t count);

// Samples [start, end) of `signal`; nothing when the range is not inside it, which a
// manifest that does not fit its file must not get past.
std::optional<std::span<const float>> samplesBetween(std::span<const float> signal, std::int64_t start, std::int64_t end);

// Generated stand-ins for music, mono 44100 Hz, the same on every run (a fixed linear
// congruential noise). Scripts write them with bench_signal to hand essentia.js the same
// signal.
//   chords:         triads changing every two seconds over a little noise;
//   drums:          a drum bar at 124 BPM (kick, snare, eighth-note hats) over quiet noise;
//   chords-on-beat: the chords with a decaying low thump on every beat at 124 BPM.
std::vector<float> chords(std::size_t length);
std::vector<float> drums(std::size_t length);
std::vector<float> chordsOnBeat(std::size_t length);

// The generator of that name, or null.
using Generator = std::vector<float> (*)(std::size_t length);
Generator generatorNamed(std::string_view name);

// The first `length` samples of the file named by the environment variable `variable` (a
// script hands the benchmark the signal it gives essentia.js), or `generate(length)` when
// it is unset. A set variable whose file is unreadable or short is an error worth
// stopping for: nothing is returned.
std::optional<std::vector<float>> signalFromEnvironment(const char* variable, std::size_t length, Generator generate);

}  // namespace korvani::bench
