// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

// Writes one of the generated signals (signals.h) as raw float32, mono 44100 Hz:
//   bench_signal <chords|drums|chords-on-beat> <seconds> <out.f32>
#include "signals.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

int main(int argc, char** argv) {
    const auto generate = argc == 4 ? korvani::bench::generatorNamed(argv[1]) : nullptr;
    const double seconds = argc == 4 ? std::atof(argv[2]) : 0;
    if (generate == nullptr || !(seconds > 0)) {
        std::fprintf(stderr, "usage: %s <chords|drums|chords-on-beat> <seconds> <out.f32>\n", argv[0]);
        return 2;
    }
    const auto samples = generate(static_cast<std::size_t>(seconds * 44100 + 0.5));
    std::ofstream out(argv[3], std::ios::binary);
    out.write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(samples.size() * sizeof(float)));
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
