// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later
//
// Our own design of the method in I. Sha'ath, "Estimation of key in digital music
// recordings", MSc thesis, Birkbeck College, University of London, 2011.
#include "dsp/keycheck/key_profiles.h"

#include <cmath>
#include <stdexcept>

namespace korvani::dsp::keycheck {
namespace {

// Weights of the scale degrees from the tonic up, and of each octave from the lowest,
// as fitted to a corpus of annotated recordings in Sha'ath, "Estimation of key in digital
// music recordings" (MSc thesis, Birkbeck, 2011). The 72-band profile of a key is the
// product of the two.
constexpr std::array<double, kSemitones> kMajorDegrees = {
    7.239005, 3.503512, 3.584452, 2.845118, 5.818989, 4.558651,
    2.447789, 6.994732, 3.391066, 4.556143, 4.073927, 4.459328};
constexpr std::array<double, kSemitones> kMinorDegrees = {
    7.002550, 3.143603, 4.359043, 5.404181, 3.672344, 4.089712,
    3.907914, 6.199603, 3.634246, 2.872412, 5.354680, 3.832420};
constexpr std::array<double, kOctaves> kOctaveWeights = {
    0.3999727, 0.5563443, 0.5249664, 0.6084755, 0.5989812, 0.4907244};

constexpr std::array<std::string_view, kKeyCount + 1> kKeyNames = {
    "A Major",  "A Minor",  "Bb Major", "Bb Minor", "B Major",  "B Minor",  "C Major",
    "C Minor",  "Db Major", "Db Minor", "D Major",  "D Minor",  "Eb Major", "Eb Minor",
    "E Major",  "E Minor",  "F Major",  "F Minor",  "Gb Major", "Gb Minor", "G Major",
    "G Minor",  "Ab Major", "Ab Minor", "Silence"};

constexpr int kPitchClassOfA = 9;  // bands count pitch classes from C

struct Profiles {
    std::array<BandVector, kKeyCount> byKey{};
    std::array<double, kKeyCount> norms{};
};

const Profiles& profiles() {
    static const Profiles instance = [] {
        Profiles p;
        for (int key = 0; key < kKeyCount; ++key) {
            const auto& degrees = key % 2 == 0 ? kMajorDegrees : kMinorDegrees;
            const int tonic = (kPitchClassOfA + key / 2) % kSemitones;
            double norm = 0;
            for (int band = 0; band < kBands; ++band) {
                const int degree = ((band % kSemitones) - tonic + kSemitones) % kSemitones;
                const double weight = kOctaveWeights[static_cast<std::size_t>(band / kSemitones)] *
                                      degrees[static_cast<std::size_t>(degree)];
                p.byKey[static_cast<std::size_t>(key)][static_cast<std::size_t>(band)] = weight;
                norm += weight * weight;
            }
            p.norms[static_cast<std::size_t>(key)] = std::sqrt(norm);
        }
        return p;
    }();
    return instance;
}

}  // namespace

double bandFrequency(int band) {
    if (band < 0 || band >= kBands) throw std::invalid_argument("key check: no such band");
    constexpr int kBandOfA4 = 3 * kSemitones + kPitchClassOfA;  // band 0 is C1, band 36 C4
    return 440.0 * std::exp2((band - kBandOfA4) / static_cast<double>(kSemitones));
}

std::string_view keyName(int key) {
    if (key < 0 || key > kSilence) throw std::invalid_argument("key check: no such key");
    return kKeyNames[static_cast<std::size_t>(key)];
}

double keyScore(const BandVector& bands, int key) {
    if (key < 0 || key >= kKeyCount) throw std::invalid_argument("key check: no such key");
    const BandVector& profile = profiles().byKey[static_cast<std::size_t>(key)];
    double dotProduct = 0;
    double energy = 0;
    for (int band = 0; band < kBands; ++band) {
        dotProduct += bands[static_cast<std::size_t>(band)] * profile[static_cast<std::size_t>(band)];
        energy += bands[static_cast<std::size_t>(band)] * bands[static_cast<std::size_t>(band)];
    }
    if (!(energy > 0)) return 0;
    return dotProduct / (std::sqrt(energy) * profiles().norms[static_cast<std::size_t>(key)]);
}

int classifyKey(const BandVector& bands) {
    int best = kSilence;
    double bestScore = 0;
    for (int key = 0; key < kKeyCount; ++key) {
        const double score = keyScore(bands, key);
        if (score > bestScore) {
            bestScore = score;
            best = key;
        }
    }
    return best;
}

}  // namespace korvani::dsp::keycheck
