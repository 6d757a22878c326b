// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-FileCopyrightText: 2006-2021 Music Technology Group, Universitat Pompeu Fabra
// SPDX-License-Identifier: AGPL-3.0-or-later
//
// Follows Essentia's Key (src/algorithms/tonal/key.cpp, AGPL-3.0) and the frame averaging of
// its KeyExtractor step by step so that their results match; only three of its profiles.
#include "dsp/tonal/key.h"

#include "dsp/spectral/vector_math.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace korvani::dsp {
namespace {

using Profile = std::array<float, 12>;

struct ProfilePair {
    KeyProfile profile;
    std::string_view name;
    Profile major;
    Profile minor;
};

// Index 0 = the tonic.
constexpr std::array<ProfilePair, 3> kProfiles = {{
    // Faraldo's profiles from the median chroma of a Beatport corpus, the four least
    // relevant degrees of each zeroed.
    {KeyProfile::Bgate,
     "bgate",
     {1.00f, 0.00f, 0.42f, 0.00f, 0.53f, 0.37f, 0.00f, 0.77f, 0.00f, 0.38f, 0.21f, 0.30f},
     {1.00f, 0.00f, 0.36f, 0.39f, 0.00f, 0.38f, 0.00f, 0.74f, 0.27f, 0.00f, 0.42f, 0.23f}},
    // Krumhansl–Kessler probe-tone ratings.
    {KeyProfile::Krumhansl,
     "krumhansl",
     {6.35f, 2.23f, 3.48f, 2.33f, 4.38f, 4.09f, 2.52f, 5.19f, 2.39f, 3.66f, 2.29f, 2.88f},
     {6.33f, 2.68f, 3.52f, 5.38f, 2.60f, 3.53f, 2.54f, 4.75f, 3.98f, 2.69f, 3.34f, 3.17f}},
    // Temperley's revision from corpus counts.
    {KeyProfile::Temperley,
     "temperley",
     {5.0f, 2.0f, 3.5f, 2.0f, 4.5f, 4.0f, 2.0f, 4.5f, 2.0f, 3.5f, 1.5f, 4.0f},
     {5.0f, 2.0f, 3.5f, 4.5f, 2.0f, 4.0f, 2.0f, 4.5f, 3.5f, 2.0f, 1.5f, 4.0f}},
}};

constexpr std::array<const char*, 12> kKeyNames = {"A", "Bb", "B", "C", "C#", "D", "Eb", "E", "F", "F#", "G", "Ab"};

const ProfilePair& profilePair(KeyProfile profile) {
    for (const ProfilePair& p : kProfiles)
        if (p.profile == profile) return p;
    throw std::invalid_argument("key: unknown profile");
}

// A note and its harmonics, each harmonic weighted `slope` times the one before, spread
// over the two nearest pitch classes.
void addHarmonics(int pitchClass, float contribution, int harmonics, float slope, Profile& profile) {
    float weight = contribution;
    for (int h = 1; h <= harmonics; ++h) {
        const float index = static_cast<float>(pitchClass) + 12.0f * std::log2(static_cast<float>(h));
        const float before = std::floor(index);
        const float after = std::ceil(index);
        const int lower = static_cast<int>(std::fmod(before, 12.0f));
        const int upper = static_cast<int>(std::fmod(after, 12.0f));
        if (lower < upper) {
            profile[lower] += static_cast<float>(std::pow(std::cos(0.5 * std::numbers::pi * (index - before)), 2) * weight);
            profile[upper] += static_cast<float>(std::pow(std::cos(0.5 * std::numbers::pi * (after - index)), 2) * weight);
        } else {
            // Whole pitch classes, and (as in the reference) a harmonic straddling B and C,
            // land on the lower class only.
            profile[lower] += weight;
        }
        weight *= slope;
    }
}

void addTriad(int root, int third, float contribution, int harmonics, float slope, Profile& profile) {
    addHarmonics(root, contribution, harmonics, slope, profile);
    addHarmonics((root + third) % 12, contribution, harmonics, slope, profile);
    addHarmonics((root + 7) % 12, contribution, harmonics, slope, profile);
}

// Chord profiles: each scale degree's weight goes to the chord built on it (Gómez 2006).
void chordProfiles(const Profile& M, const Profile& m, const KeyParams& p, Profile& major, Profile& minor) {
    const int h = p.numHarmonics;
    const float s = static_cast<float>(p.slope);
    major.fill(0.0f);
    minor.fill(0.0f);
    const bool all = !p.useThreeChords;

    addTriad(0, 4, M[0], h, s, major);
    if (all) {
        addTriad(2, 3, M[2], h, s, major);
        addTriad(4, 3, M[4], h, s, major);
    }
    addTriad(5, 4, M[5], h, s, major);
    addTriad(7, 4, M[7], h, s, major);
    if (all) {
        addTriad(9, 3, M[9], h, s, major);
        for (int pc : {11, 2, 5}) addHarmonics(pc, M[11], h, s, major);  // diminished VII
    }

    addTriad(0, 3, m[0], h, s, minor);
    if (all) {
        for (int pc : {2, 5, 8}) addHarmonics(pc, m[2], h, s, minor);   // diminished II
        for (int pc : {3, 7, 11}) addHarmonics(pc, m[3], h, s, minor);  // augmented III
    }
    addTriad(5, 3, m[5], h, s, minor);
    addTriad(7, 4, m[7], h, s, minor);  // dominant of the harmonic minor
    if (all) {
        addTriad(8, 4, m[8], h, s, minor);
        for (int pc : {11, 2, 5}) addHarmonics(pc, m[8], h, s, minor);
    }
}

// Correlation of the PCP with the profile turned by `shift` bins.
float shiftedCorrelation(std::span<const float> pcp, float pcpMean, float pcpNorm, const std::vector<float>& profile,
                         float profileMean, float profileNorm, int shift) {
    const int size = static_cast<int>(pcp.size());
    float r = 0.0f;
    for (int i = 0; i < size; ++i) {
        int index = (i - shift) % size;
        if (index < 0) index += size;
        r += (pcp[i] - pcpMean) * (profile[index] - profileMean);
    }
    return r / (pcpNorm * profileNorm);
}

}  // namespace

std::string_view keyProfileName(KeyProfile profile) {
    return profilePair(profile).name;
}

Key::Key(const KeyParams& params) {
    const ProfilePair& p = profilePair(params.profile);
    if (!params.usePolyphony) {
        major_ = p.major;
        minor_ = p.minor;
        return;
    }
    if (params.numHarmonics < 1 || !(params.slope >= 0))
        throw std::invalid_argument("key: polyphony needs at least one harmonic and a slope of at least 0");
    chordProfiles(p.major, p.minor, params, major_, minor_);
}

Key::Profiles Key::stretched(int pcpSize) const {
    const int n = pcpSize / 12;
    Profiles out;
    out.major.resize(static_cast<std::size_t>(pcpSize));
    out.minor.resize(static_cast<std::size_t>(pcpSize));
    for (int i = 0; i < 12; ++i) {
        const int next = i == 11 ? 0 : i + 1;
        out.major[i * n] = major_[i];
        out.minor[i * n] = minor_[i];
        const float stepMajor = (major_[i] - major_[next]) / static_cast<float>(n);
        const float stepMinor = (minor_[i] - minor_[next]) / static_cast<float>(n);
        for (int j = 1; j < n; ++j) {
            out.major[i * n + j] = major_[i] - static_cast<float>(j) * stepMajor;
            out.minor[i * n + j] = minor_[i] - static_cast<float>(j) * stepMinor;
        }
    }
    out.majorMean = mean(out.major);
    out.minorMean = mean(out.minor);
    out.majorNorm = centredNorm(out.major, out.majorMean);
    out.minorNorm = centredNorm(out.minor, out.minorMean);
    return out;
}

KeyResult Key::compute(std::span<const float> pcp) const {
    const int size = static_cast<int>(pcp.size());
    if (size < 12 || size % 12 != 0) throw std::invalid_argument("key: the PCP needs a whole number of bins per semitone (12, 24, ...)");
    const Profiles profiles = stretched(size);
    const float pcpMean = mean(pcp);
    const float pcpNorm = centredNorm(pcp, pcpMean);

    float maxMajor = -1, secondMajor = -1, maxMinor = -1, secondMinor = -1;
    int shiftMajor = -1, shiftMinor = -1;
    // A constant PCP has no correlation (0/0): nothing beats the starting -1.
    if (pcpNorm * profiles.majorNorm != 0.0f && pcpNorm * profiles.minorNorm != 0.0f) {
        for (int shift = 0; shift < size; ++shift) {
            const float major = shiftedCorrelation(pcp, pcpMean, pcpNorm, profiles.major, profiles.majorMean,
                                                   profiles.majorNorm, shift);
            if (major > maxMajor) {
                secondMajor = maxMajor;
                maxMajor = major;
                shiftMajor = shift;
            }
            const float minor = shiftedCorrelation(pcp, pcpMean, pcpNorm, profiles.minor, profiles.minorMean,
                                                   profiles.minorNorm, shift);
            if (minor > maxMinor) {
                secondMinor = maxMinor;
                maxMinor = minor;
                shiftMinor = shift;
            }
        }
    }

    // A tie goes to minor. The shift becomes a semitone by integer division, so a best
    // shift between tempered bins falls to the semitone below.
    const bool isMajor = maxMajor > maxMinor;
    const int shift = isMajor ? shiftMajor : shiftMinor;
    const int keyIndex = std::max(0, shift * 12 / size);
    const float best = isMajor ? maxMajor : maxMinor;
    const float second = isMajor ? secondMajor : secondMinor;
    KeyResult result;
    result.key = kKeyNames[static_cast<std::size_t>(keyIndex)];
    result.scale = isMajor ? "major" : "minor";
    result.strength = best;
    result.firstToSecondRelativeStrength = (best - second) / best;
    return result;
}

std::vector<float> averagePcp(const std::vector<std::vector<float>>& frames, const AveragePcpParams& params) {
    if (frames.empty()) throw std::invalid_argument("key: averaging needs at least one PCP frame");
    if (!(params.threshold >= 0 && params.threshold <= 1))
        throw std::invalid_argument("key: the PCP gate must lie between 0 and 1");
    std::vector<float> pcp(frames.front().size(), 0.0f);
    for (const auto& frame : frames)
        for (std::size_t i = 0; i < pcp.size() && i < frame.size(); ++i) pcp[i] += frame[i];
    for (float& v : pcp) v /= static_cast<float>(frames.size());
    if (pcp.empty()) return pcp;

    const float gate = static_cast<float>(params.threshold);
    if (gate > 0.0f) {
        normalizeToMax(pcp);
        for (float& v : pcp)
            if (v < gate) v = 0.0f;
    }
    if (params.detuningCorrection) {
        const int resolution = static_cast<int>(pcp.size() / 12);
        normalizeToMax(pcp);
        const int offset = static_cast<int>(argmax(pcp)) % std::max(1, resolution);
        if (offset > resolution / 2)
            std::rotate(pcp.begin(), pcp.end() - (resolution - offset), pcp.end());
        else
            std::rotate(pcp.begin(), pcp.begin() + offset, pcp.end());
    }
    return pcp;
}

}  // namespace korvani::dsp
