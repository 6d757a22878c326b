#pragma once

#include <vector>

namespace korvani::dsp {

// Essentia's PercivalEnhanceHarmonics (Percival & Tzanetakis 2014, "Streamlined tempo
// estimation based on autocorrelation and cross-correlation with pulses", IEEE/ACM TASLP
// 22(12)): adds the autocorrelation at twice and four times each lag to the first quarter,
// so lags whose multiples are also periodic stand out.
void percivalEnhanceHarmonics(std::vector<float>& autocorrelation);

}  // namespace korvani::dsp
