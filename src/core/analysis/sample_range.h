// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <cstdint>

namespace korvani {

// A stretch of the analysed signal in sample indices; `end` is exclusive.
struct SampleRange {
    std::int64_t start = 0;
    std::int64_t end = 0;

    std::int64_t length() const { return end - start; }
    friend bool operator==(const SampleRange&, const SampleRange&) = default;
};

}  // namespace korvani
