#pragma once

#include <vector>

namespace korvani::dsp {

// Subtracts a moving average from `values` and half-wave rectifies the rest, keeping only
// what stands out from its neighbourhood (M. Davies' beat tracking code, as Essentia runs
// it). The edges are padded with `halfSize` copies of the first and last value; the
// average spans `filterSize` values ending `halfSize` after the current one, so it is
// centred when filterSize is 2 × halfSize + 1. Values before the padded start count as 0.
void adaptiveThreshold(std::vector<float>& values, int halfSize, int filterSize, std::vector<float>& scratch);

}  // namespace korvani::dsp
