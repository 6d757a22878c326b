#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The Korvani developers
# SPDX-License-Identifier: AGPL-3.0-or-later

# Our key cross-check against libKeyFinder on the same inputs, fed the same way:
#   compare-libkeyfinder.sh <libKeyFinder source> <build dir> [manifest] [--wide] [--out <dir>]
# <libKeyFinder source> is a checkout of its sources (fetched by whoever runs this; nothing
# of it enters the repository). It is built, with a small driver of ours, in a scratch
# folder that is removed afterwards. <build dir> must hold reference_keycheck_ours. The
# manifest lists "<file> <rate> <channels>" per line (raw float32, interleaved by frame);
# without one, make_progressions.py writes the 72 generated progressions (with --wide also its
# long, modulating, quiet-intro and lossy pieces, about 4.5 GB of scratch). Both sides get
# five-second chunks, as the cross-check job sends them. The listings (ours.txt,
# libkeyfinder.txt) and compare.py's figures (comparison.txt) go to --out, by default
# <build dir>/bench/reference/keycheck/libkeyfinder. Exits with compare.py's status.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
usage() { echo "usage: $0 <libKeyFinder source> <build dir> [manifest] [--wide] [--out <dir>]" >&2; exit 2; }

positional=()
out=""
wide=()
while [ $# -gt 0 ]; do
  case "$1" in
    --out) [ $# -ge 2 ] || usage; out="$2"; shift 2 ;;
    --wide) wide=(--wide); shift ;;
    -h|--help) usage ;;
    *) positional+=("$1"); shift ;;
  esac
done
[ ${#positional[@]} -ge 2 ] && [ ${#positional[@]} -le 3 ] || usage
source_dir="$(cd "${positional[0]}" && pwd)"
build="$(cd "${positional[1]}" && pwd)"
manifest="${positional[2]:-}"
out="${out:-$build/bench/reference/keycheck/libkeyfinder}"

ours_bin="$build/bench/reference/keycheck/reference_keycheck_ours"
if [ ! -f "$source_dir/src/keyfinder.h" ] || [ ! -f "$source_dir/CMakeLists.txt" ]; then
  echo "$source_dir does not look like libKeyFinder's source (no src/keyfinder.h)" >&2
  exit 2
fi
if [ ! -x "$ours_bin" ]; then
  echo "$ours_bin is missing: cmake --build $build --target reference_keycheck_ours" >&2
  exit 2
fi

mkdir -p "$out"
out="$(cd "$out" && pwd)"
if [ -z "$manifest" ]; then
  manifest="$out/progressions.txt"
  /usr/bin/python3 "$here/make_progressions.py" --out "$out/progressions" "${wide[@]}" > "$manifest"
fi
[ -s "$manifest" ] || { echo "the manifest $manifest is empty" >&2; exit 1; }

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

# The library as its own build describes it, static, without its tests.
cmake -S "$source_dir" -B "$scratch/lib" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF \
  -DBUILD_TESTING=OFF > "$scratch/configure.log" || { cat "$scratch/configure.log" >&2; exit 1; }
cmake --build "$scratch/lib" --target keyfinder -j 2 > "$scratch/build.log" || { cat "$scratch/build.log" >&2; exit 1; }
library="$(find "$scratch/lib" -name 'libkeyfinder.a' | head -n1)"
[ -n "$library" ] || { echo "the build left no libkeyfinder.a" >&2; exit 1; }

# The driver: the manifest's files through progressiveChromagram in five-second chunks, then
# finalChromagram and keyOfChromagram, printed as reference_keycheck_ours prints its keys.
cat > "$scratch/driver.cpp" <<'CPP'
#include "keyfinder.h"

#include <cmath>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// In the order of KeyFinder::key_t.
const char* const kNames[] = {
    "A Major",  "A Minor",  "Bb Major", "Bb Minor", "B Major",  "B Minor",  "C Major",  "C Minor",  "Db Major",
    "Db Minor", "D Major",  "D Minor",  "Eb Major", "Eb Minor", "E Major",  "E Minor",  "F Major",  "F Minor",
    "Gb Major", "Gb Minor", "G Major",  "G Minor",  "Ab Major", "Ab Minor", "Silence"};

// The key, a tab and the 72 band energies as shares of their sum, as ours prints them.
std::string keyOf(const std::vector<float>& samples, unsigned rate, unsigned channels) {
    // An empty stream never reaches a chromagram; the library cannot finish it.
    if (samples.empty()) return "Silence";
    KeyFinder::KeyFinder finder;
    KeyFinder::Workspace workspace;
    const std::size_t chunk = static_cast<std::size_t>(std::floor(rate * 5.0 + 0.5)) * channels;
    for (std::size_t offset = 0; offset < samples.size(); offset += chunk) {
        const std::size_t count = std::min(chunk, samples.size() - offset);
        KeyFinder::AudioData audio;
        audio.setFrameRate(rate);
        audio.setChannels(channels);
        audio.addToSampleCount(static_cast<unsigned>(count));
        for (std::size_t i = 0; i < count; ++i) audio.setSample(static_cast<unsigned>(i), samples[offset + i]);
        finder.progressiveChromagram(audio, workspace);
    }
    finder.finalChromagram(workspace);
    const std::vector<double> bands = workspace.chromagram->collapseToOneHop();
    double total = 0;
    for (double band : bands) total += band;
    std::string line = std::string(kNames[finder.keyOfChromagram(workspace)]) + '\t';
    char number[32];
    for (std::size_t b = 0; b < bands.size(); ++b) {
        std::snprintf(number, sizeof number, "%.9g", total > 0 ? bands[b] / total : 0.0);
        line += (b ? " " : "") + std::string(number);
    }
    return line;
}

}  // namespace

int main() {
    std::string line;
    int failures = 0;
    while (std::getline(std::cin, line)) {
        std::istringstream fields(line);
        std::string path;
        double rate = 0;
        unsigned channels = 0;
        if (!(fields >> path >> rate >> channels)) continue;
        std::ifstream file(path, std::ios::binary | std::ios::ate);
        if (!file || channels == 0 || rate < 1) {
            std::cerr << path << ": cannot read or unsupported format\n";
            ++failures;
            continue;
        }
        std::vector<float> samples(static_cast<std::size_t>(file.tellg()) / sizeof(float));
        file.seekg(0);
        file.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(samples.size() * sizeof(float)));
        try {
            std::cout << path << '\t' << keyOf(samples, static_cast<unsigned>(rate + 0.5), channels) << std::endl;
        } catch (const std::exception& error) {
            std::cerr << path << ": " << error.what() << '\n';
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
CPP
c++ -std=c++17 -O2 -I"$source_dir/src" "$scratch/driver.cpp" "$library" -lfftw3 -o "$scratch/driver"

"$ours_bin" < "$manifest" > "$out/ours.txt"
"$scratch/driver" < "$manifest" > "$out/libkeyfinder.txt"
status=0
/usr/bin/python3 "$here/compare.py" "$out/ours.txt" "$out/libkeyfinder.txt" | tee "$out/comparison.txt" || status=$?
echo "listings: $out"
exit "$status"
