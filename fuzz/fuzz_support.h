// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

// What the harnesses share: the libFuzzer entry point's types and a check that ends the run
// as a crash (so libFuzzer saves the input) when a property does not hold.
namespace korvani::fuzz {

using Bytes = std::span<const std::uint8_t>;

[[noreturn]] inline void fail(const char* what) {
    std::fprintf(stderr, "property violated: %s\n", what);
    std::abort();
}

inline void require(bool holds, const char* what) {
    if (!holds) fail(what);
}

// Reads the input front to back as small numbers and samples; past its end everything is 0.
class Reader {
public:
    explicit Reader(Bytes bytes) : bytes_(bytes) {}

    std::uint8_t byte() { return at_ < bytes_.size() ? bytes_[at_++] : 0; }
    std::uint16_t u16() { return static_cast<std::uint16_t>(byte() | (byte() << 8)); }
    Bytes rest() { return bytes_.subspan(std::min(at_, bytes_.size())); }
    std::size_t left() const { return at_ < bytes_.size() ? bytes_.size() - at_ : 0; }
    // The rest as 16-bit samples scaled by `gain`: every value a decoder can deliver (it
    // gives finite samples only), up to the largest float.
    std::vector<float> samples(float gain, std::size_t limit) {
        std::vector<float> out;
        while (left() >= 2 && out.size() < limit) out.push_back(static_cast<float>(static_cast<std::int16_t>(u16())) / 32768.0f * gain);
        return out;
    }

private:
    Bytes bytes_;
    std::size_t at_ = 0;
};

}  // namespace korvani::fuzz
