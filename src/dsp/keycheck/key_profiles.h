// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later
//
// Our own design of the method in I. Sha'ath, "Estimation of key in digital music
// recordings", MSc thesis, Birkbeck College, University of London, 2011.
#pragma once

#include <array>
#include <span>
#include <string_view>

namespace korvani::dsp::keycheck {

// The log-frequency layout shared by the spectral analysis and the key profiles: six
// octaves of semitone bands from C1 (32.70 Hz) to B6 (1975.5 Hz) at A4 = 440 Hz.
inline constexpr int kSemitones = 12;
inline constexpr int kOctaves = 6;
inline constexpr int kBands = kSemitones * kOctaves;

// Centre frequency of band 0 … kBands − 1 (std::invalid_argument for another band).
double bandFrequency(int band);

using BandVector = std::array<double, kBands>;

// Keys in the order the classifier tries them, which decides ties: A Major, A Minor,
// Bb Major, Bb Minor, … Ab Major, Ab Minor; then silence.
inline constexpr int kKeyCount = 24;
inline constexpr int kSilence = kKeyCount;

// "A Major", "Bb Minor", … with flats for the black keys, or "Silence" (std::invalid_argument
// for a number above kSilence or below 0).
std::string_view keyName(int key);

// The key whose tone profile has the largest cosine similarity with `bands` (the summed
// band energies). Silence when no key scores above 0, which for non-negative energies
// means there was no energy at all.
int classifyKey(const BandVector& bands);

// The cosine similarity of `bands` with key `key`'s profile (for tests and diagnostics;
// std::invalid_argument for a key outside 0 … kKeyCount − 1).
double keyScore(const BandVector& bands, int key);

}  // namespace korvani::dsp::keycheck
