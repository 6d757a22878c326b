// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

// Prints the cross-check detector's key for every raw float32 file of a manifest read from
// standard input, one line "<path> <sample rate> <channels>" per file (samples interleaved
// by frame). The audio is fed in five-second chunks, as the cross-check job receives it.
// Output: "<path>\t<key>\t<bands>" per line, the bands being the 72 band energies as shares
// of their sum (blank-separated), so a comparison sees how close a difference came to
// flipping a key.
#include "dsp/keycheck/progressive_key_detector.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

using korvani::dsp::keycheck::keyName;
using korvani::dsp::keycheck::ProgressiveKeyDetector;

int main() {
    std::string line;
    int failures = 0;
    while (std::getline(std::cin, line)) {
        std::istringstream fields(line);
        std::string path;
        double rate = 0;
        int channels = 0;
        if (!(fields >> path >> rate >> channels)) continue;
        std::ifstream file(path, std::ios::binary | std::ios::ate);
        if (!file || !ProgressiveKeyDetector::accepts(rate, channels)) {
            std::cerr << path << ": cannot read or unsupported format\n";
            ++failures;
            continue;
        }
        const auto bytes = static_cast<std::size_t>(file.tellg());
        std::vector<float> samples(bytes / sizeof(float));
        file.seekg(0);
        file.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(samples.size() * sizeof(float)));
        ProgressiveKeyDetector detector(rate, channels);
        const std::size_t chunk = static_cast<std::size_t>(std::floor(rate * 5 + 0.5)) * static_cast<std::size_t>(channels);
        for (std::size_t offset = 0; offset < samples.size(); offset += chunk) {
            const std::size_t count = std::min(chunk, samples.size() - offset);
            detector.feed(std::span(samples).subspan(offset, count));
        }
        const std::string key(keyName(detector.finish()));
        double total = 0;
        for (double band : detector.bands()) total += band;
        std::cout << path << '\t' << key << '\t';
        char number[32];
        for (std::size_t b = 0; b < detector.bands().size(); ++b) {
            std::snprintf(number, sizeof number, "%.9g", total > 0 ? detector.bands()[b] / total : 0.0);
            std::cout << (b ? " " : "") << number;
        }
        std::cout << std::endl;
    }
    return failures == 0 ? 0 : 1;
}
